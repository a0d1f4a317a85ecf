/*
 * Creates the host parameters from the table and moves their values to and from value trees, for
 * whole states and for the presets of single nodes. Registration fills two registries over the
 * same objects, one by table index and one by ID, and the lookups, reads and restores go through
 * them, so it has to come first. On the way in, a child's numbers are checked against the
 * parameter's current mapping, then stored, and the host is told afterwards. Nodes and locks are
 * looked up through the processor interface at each use, and a missing one is tolerated.
 */
#include "core/parameters/QRVParameterManager.h"

#include "core/helpers/QRVMathHelpers.h"
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/nodes/QRVNodeInterface.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterTable.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/PresetSectionStrings.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** Type of the parameter trees, the name of their preset section. */
    const juce::Identifier parametersTreeType { PresetSectionStrings[3] };
}

QRVParameterManager::QRVParameterManager (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface)
{
}

// The processor owns the parameters; only the two registries go.
QRVParameterManager::~QRVParameterManager() = default;

// To be called once per manager. JUCE's addParameter takes ownership of each parameter, so the
// registries hold plain pointers that stay valid only while the processor keeps its parameters.
void QRVParameterManager::registerParameters (juce::AudioProcessor& processor)
{
    jassert (mParameters.empty());

    const int numParameters = QRVParameters::StringID.size();
    // Sizing the list up front makes a parameter's position equal its table index, which
    // getParameterForID relies on.
    mParameters.assign ((size_t) numParameters, nullptr);

    for (int index = 0; index < numParameters; ++index)
    {
        auto* parameter = new QRVParameter (index, mProcessorInterface);
        processor.addParameter (parameter);
        mParameters[(size_t) index] = parameter;
        mParametersByID[QRVParameters::StringID[index]] = parameter;
    }
}

//==============================================================================
QRVParameter* QRVParameterManager::getParameterForID (int parameterIndex)
{
    return juce::isPositiveAndBelow (parameterIndex, (int) mParameters.size()) ? mParameters[(size_t) parameterIndex]
                                                                               : nullptr;
}

// Adds the node's modulation to the stored value without changing it, and limits the sum: 0.8 with
// an offset of 0.5 gives 1. An unknown index gives 0.
float QRVParameterManager::getLiveParameterValue (int parameterIndex)
{
    auto* parameter = getParameterForID (parameterIndex);
    if (parameter == nullptr)
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, parameter->getValue() + _getModulationOffset (*parameter));
}

float QRVParameterManager::getLiveParameterMappedValue (int parameterIndex)
{
    auto* parameter = getParameterForID (parameterIndex);
    if (parameter == nullptr)
        return 0.0f;

    // Modulation is added in normalised space before the conversion, so it follows the range's
    // curve. On a linear range of 0 to 10 without snapping, 0.5 with an offset of 0.2 reads 7.
    return (float) QRVMathHelpers::mappedFromNormalised (parameter->getCurrentMapping().mRange,
                                                        getLiveParameterValue (parameterIndex));
}

QRVParameter* QRVParameterManager::getParameterForIdString (juce::String parameterID)
{
    // A lookup with find leaves the registry unchanged for an unknown ID, where the subscript
    // operator would insert a null entry.
    const auto found = mParametersByID.find (parameterID);
    return found != mParametersByID.end() ? found->second : nullptr;
}

//==============================================================================
juce::ValueTree QRVParameterManager::getParameterValueTree()
{
    juce::ValueTree tree (parametersTreeType);

    for (auto* parameter : mParameters)
        if (parameter != nullptr)
            tree.appendChild (_makeParameterChild (parameter->getParameterID(), *parameter), nullptr);

    return tree;
}

// Children are named by the parameter's name within its node, not by its full ID, and
// setParameterSubPresetValueTree matches on that same name.
juce::ValueTree QRVParameterManager::getParameterSubPresetValueTree (int nodeID)
{
    juce::ValueTree tree (parametersTreeType);

    for (auto* parameter : _getNodeParameters (nodeID))
        tree.appendChild (_makeParameterChild (parameter->getParamInfo().nodeParameterName, *parameter), nullptr);

    return tree;
}

// Restores parameters from children named by full ID. Unknown IDs are skipped, and parameters
// without a child keep their value. Call it on the message thread, as setSavedValue requires.
void QRVParameterManager::setParameterValueTree (juce::ValueTree tree, bool fromHostState)
{
    for (const auto& child : tree)
    {
        const auto parameterID = child.getType().toString();

        // Locks hold back only loads that do not come from the host; a host state restores locked
        // parameters too.
        if (! fromHostState && _isParameterLocked (parameterID))
            continue;

        auto* parameter = getParameterForIdString (parameterID);
        if (parameter == nullptr)
            continue;

        const auto saved = _readSavedValue (child, *parameter);
        if (! saved.has_value())
            continue;

        // The value is read back after the store rather than taken from the tree, because
        // setSavedValue may limit or ignore what it is given. The exact comparison lets even the
        // smallest real change reach the host.
        const float before = parameter->getValue();
        parameter->setSavedValue (saved->normalised, saved->mapped);

        // The host hears of every value the state changed: a VST3 wrapper ignores it while the
        // host itself sets the state, and an LV2 host learns restored values no other way.
        if (parameter->getValue() == before)
            continue;

        // Only the notification is sent, since the value is already stored. Going through
        // setValueNotifyingHost would set it again from the position alone and lose the exact
        // mapped value just restored.
        if (fromHostState)
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
        else
            _notifyHostWithinGesture (*parameter, parameter->getValue());
    }
}

// Applies a node preset to the parameters of the given node. Locked parameters are left alone, and
// names the node does not have are ignored.
void QRVParameterManager::setParameterSubPresetValueTree (juce::ValueTree tree, int nodeID)
{
    const auto nodeParameters = _getNodeParameters (nodeID);

    for (const auto& child : tree)
    {
        const auto name = child.getType().toString();

        for (auto* parameter : nodeParameters)
        {
            if (parameter->getParamInfo().nodeParameterName != name
                || _isParameterLocked (parameter->getParameterID()))
                continue;

            // Only the mapped value of the child counts here; the position is derived from it in
            // the parameter's current mapping, and a saved position is not consulted.
            if (const auto normalisedValue = _readNormalisedValue (child, *parameter))
                _applyNotifyingHost (*parameter, *normalisedValue);
        }
    }
}

juce::ValueTree& QRVParameterManager::getNodeValueTree (int nodeID)
{
    // The caller gets a reference to the node's own state tree, so assigning to it replaces what
    // the node holds.
    if (auto* node = _getNodeProcessor (nodeID))
        return node->getStateTree();

    // No such node: an invalid tree, handed out afresh in case a caller assigned to the last one.
    mNoNodeTree = juce::ValueTree();
    return mNoNodeTree;
}

//==============================================================================
std::vector<QRVParameter*> QRVParameterManager::_getNodeParameters (int nodeID) const
{
    // The node binds its parameters in table order, at the positions their entries give.
    std::vector<QRVParameter*> nodeParameters;

    for (auto* parameter : mParameters)
        if (parameter != nullptr && parameter->getParamInfo().nodeID == nodeID)
            nodeParameters.push_back (parameter);

    // The stable sort keeps table order among parameters whose entries give the same position.
    std::stable_sort (nodeParameters.begin(), nodeParameters.end(), [] (const auto* a, const auto* b)
    {
        return a->getParamInfo().nodeParameterIndex < b->getParamInfo().nodeParameterIndex;
    });

    return nodeParameters;
}

float QRVParameterManager::_getModulationOffset (const QRVParameter& parameter) const
{
    const auto& info = parameter.getParamInfo();
    auto* node = _getNodeProcessor (info.nodeID);
    return node != nullptr ? node->getModulationValue (info.nodeParameterIndex) : 0.0f;
}

QRVNodeInterface* QRVParameterManager::_getNodeProcessor (int nodeID) const
{
    auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr;
    return graph != nullptr ? graph->getNodeProcessor (nodeID) : nullptr;
}

// Without a session, nothing counts as locked.
bool QRVParameterManager::_isParameterLocked (const juce::String& parameterID) const
{
    auto* session = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr;
    return session != nullptr && session->isParameterLocked (parameterID);
}

juce::ValueTree QRVParameterManager::_makeParameterChild (const juce::Identifier& type, const QRVParameter& parameter)
{
    juce::ValueTree child (type);
    // Both numbers are written so that _readSavedValue can restore the exact pair. Widening a
    // float to double loses nothing, so casting back yields the same float.
    child.setProperty (unmapped_value_identifier, (double) parameter.getValue(), nullptr);
    child.setProperty (mapped_value_identifier, (double) parameter.getMappedValue(), nullptr);
    return child;
}

std::optional<float> QRVParameterManager::_readNormalisedValue (const juce::ValueTree& child, const QRVParameter& parameter)
{
    // A child without the property reads as 0 in the mapping's units, not as an absent value.
    const double mappedValue = child.getProperty (mapped_value_identifier, 0.0);

    // A "nan" read back from a file is refused; infinities reach the range's ends.
    if (std::isnan (mappedValue))
        return std::nullopt;

    return (float) QRVMathHelpers::normalisedFromMapped (parameter.getCurrentMapping().mRange, mappedValue);
}

// Gives the pair to store, or nothing if the mapped value is not a number. On a linear range of 0
// to 10, position 0.5 with mapped 5 is kept as saved; position 0.5 with mapped 7 disagrees, so the
// position becomes 0.7.
std::optional<QRVParameterManager::SavedValue> QRVParameterManager::_readSavedValue (const juce::ValueTree& child,
                                                                                   const QRVParameter& parameter)
{
    const auto normalisedFromMapped = _readNormalisedValue (child, parameter);
    if (! normalisedFromMapped.has_value())
        return std::nullopt;

    const auto& range = parameter.getCurrentMapping().mRange;
    const double mappedValue = juce::jlimit (range.start, range.end, (double) child.getProperty (mapped_value_identifier, 0.0));
    SavedValue saved { *normalisedFromMapped, (float) mappedValue };

    // The mapped value decides; the saved position is taken as well when it stands for the same
    // value, so that both numbers come back exactly as they were written. Judged as the parameter
    // keeps the two (floats): a pair within the tolerance only in double (as a file may hold) would
    // be kept and saved as floats beyond it, which the next load would judge otherwise.
    if (child.hasProperty (unmapped_value_identifier))
    {
        const double position = child.getProperty (unmapped_value_identifier);
        // The tolerance scales with the width of the range, so the same relative agreement is
        // asked of a narrow range and a wide one.
        const double tolerance = samePositionTolerance * std::abs (range.end - range.start);

        if (std::isfinite (position) && position >= 0.0 && position <= 1.0)
        {
            const float kept = (float) position;
            if (std::abs (QRVMathHelpers::mappedFromNormalised (range, kept) - (double) saved.mapped) <= tolerance)
                saved.normalised = kept;
        }
    }

    return saved;
}

void QRVParameterManager::_applyNotifyingHost (QRVParameter& parameter, float normalisedValue)
{
    // This has to be worked out before setValue, which overwrites the value it compares with.
    const bool changed = ! QRVMathHelpers::approximatelyEqual (parameter.getValue(), normalisedValue);

    // The value is set even when it is approximately equal, so the parameter takes the preset's
    // number and its listeners hear of it; only the host is spared the repeat.
    parameter.setValue (normalisedValue);

    if (changed)
        _notifyHostWithinGesture (parameter, normalisedValue);
}

// The value must already be stored, because the message only passes the number on. The begin and
// end calls have to stay paired around it, so that the host sees one complete edit.
void QRVParameterManager::_notifyHostWithinGesture (QRVParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.sendValueChangedMessageToListeners (normalisedValue);
    parameter.endChangeGesture();
}
