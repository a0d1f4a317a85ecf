/*
 * Carries out edits on modulation assignments by keeping two stores in step: the settings, written
 * as properties of the parameter's node state tree, and the links, added and removed through
 * QRVModulationConnection. The operations look their target up afresh through _getTarget, so no
 * parameter pointer or tree is held between calls. Creating and removing change properties and
 * links first, then tell the parameter and the highlight state, so both hear of finished data. A
 * depth modulation moves the amount into a range property, and its removal folds the range back.
 */
#include "core/modulation/QRVModulationManager.h"

#include "core/locator/QRVAnalyticsManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessage.h"
#include "core/modulation/QRVModulationConnection.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"

#include <cmath>

namespace
{
    const juce::String presetLoadFinishedMessage { "PRESET_LOAD_FINISHED" };

    /** Kinds of edit counted by the usage analytics. */
    constexpr int newAssignmentEdit = 2;
    constexpr int newDepthModulationEdit = 3;

    QRVModulationManager* _getManager (QRVProcessorInterface* processorInterface)
    {
        return processorInterface != nullptr ? processorInterface->getModulationManager() : nullptr;
    }
}

//==============================================================================
QRVModulationManager::Listener::Listener (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
    if (auto* manager = _getManager (mProcessorInterface))
        manager->addListener (this);
}

QRVModulationManager::Listener::~Listener()
{
    if (auto* manager = _getManager (mProcessorInterface))
        manager->removeListener (this);
}

//==============================================================================
QRVModulationManager::QRVModulationManager (QRVProcessorInterface* processorInterface)
    : QRVMessageListener (processorInterface),
      QRVProcessorAccess (processorInterface)
{
    using namespace QRVInterfaceDefines::Colors;

    mMatrixState = std::make_unique<QRVModulationMatrixState> (processorInterface);
    mHighlightState = std::make_unique<QRVModulationHighlightState> (processorInterface);
    mPanelState = std::make_unique<QRVModulationPanelState> (processorInterface);

    mConnectionColours = {{ { YELLOW_100, YELLOW_200 },
                            { PURPS_200, BLUE_300 },
                            { MONO_300, MONO_400 } }};

    // The callback dereferences mHighlightState, so the states are made before the listening
    // starts.
    listenToMessage (presetLoadFinishedMessage);
    mMessageCallback = [this] (const QRVMessage* message)
    {
        if (message->mName == presetLoadFinishedMessage)
            mHighlightState->resetToDefaultHighlight();
    };
}

QRVModulationManager::~QRVModulationManager()
{
    // The callback goes first, since it captures this and uses mHighlightState, which is released
    // just below. The states then go in the reverse order of their creation.
    mMessageCallback = nullptr;
    mPanelState.reset();
    mHighlightState.reset();
    mMatrixState.reset();
}

//==============================================================================
void QRVModulationManager::createModulationConnection (int parameterIndex, int modulatorIndex, bool)
{
    const auto target = _getTarget (parameterIndex);
    if (target.mParameter == nullptr || ! target.mParameter->getParamInfo().isModulatable)
        return;

    // Reached only for a known, modulatable parameter, so a refused call is not counted as an
    // edit.
    _reportEdit (newAssignmentEdit);
    QRVModulationConnection::forAssignment (target.mParameter->getParamInfo(), modulatorIndex).addTo (mProcessorInterface);

    // A quarter of the range, or what is left above the parameter's value.
    const float value = target.mParameter->getValue();
    // A value of 0.5 gives the amount 0.25. With 0.9 the sum of 1.15 passes 1, so the amount is 1
    // - 0.9 = 0.1, and a value of 1 gives 0. The limit takes effect only for a value above 2.
    const float amount = juce::jlimit (-1.0f, 1.0f, value + 0.25f > 1.0f ? 1.0f - value : 0.25f);
    setModulationAmount (parameterIndex, modulatorIndex, amount);

    target.mParameter->sendModulatorConnectionChangedMessage (modulatorIndex);
    // Selecting comes last because listeners are called at once, and
    // getActiveModulatorForParameter reports the modulator only when its link exists.
    mHighlightState->setSelectedModulator (modulatorIndex);
}

QRVModulationConnectionRecord QRVModulationManager::removeModulationConnection (int parameterIndex, int modulatorIndex, bool)
{
    QRVModulationConnectionRecord record;

    const auto target = _getTarget (parameterIndex);
    if (target.mParameter == nullptr)
        return record;

    const auto& info = target.mParameter->getParamInfo();

    // Set as soon as the parameter and its state tree are found; the link itself is not looked up
    // for it.
    record.mRemoved = true;
    record.mParameterIndex = parameterIndex;
    record.mModulatorIndex = modulatorIndex;
    // The settings are read before anything is written, because removing the depth modulation
    // changes the amount. With an amount of 0 and a range of 0.4 the record keeps 0 here and 0.4
    // in mDepthModulation, although the stored amount is 0.4 for a moment in between.
    record.mAmount = getModulationAmount (parameterIndex, modulatorIndex);
    record.mBypassed = isModulationBypassed (parameterIndex, modulatorIndex);
    record.mBiPolar = isModulationBiPolar (parameterIndex, modulatorIndex);
    record.mRemapSkew = (float) _getProperty (parameterIndex, modulatorIndex, QRVParamInfo::ModRemapSkew);

    // The depth modulation goes first: removing it afterwards would fold its range back into the
    // amount of an assignment that no longer exists.
    const bool hasDepthModulation = QRVModulationConnection::forDepthModulation (info, modulatorIndex).existsIn (mProcessorInterface)
                                 || getDepthModulationRange (parameterIndex, modulatorIndex) != 0.0f;
    // Either the depth link or a range other than 0 counts, so a range stored without a link is
    // folded back and cleared too.
    if (info.isModulatable && hasDepthModulation)
    {
        // The depth modulator is passed as -1, so the highlight check inside clears no modulator's
        // highlight, though the highlight listeners are still called. The returned record carries
        // that -1 together with the range that was stored.
        record.mDepthModulation = removeDepthModulationConnection (parameterIndex, -1, modulatorIndex, false);
        record.mHadDepthModulation = true;
    }

    // The depth removal may just have written its range into the amount, so this reset has to
    // follow it. The values are the same defaults that _getProperty answers for a property that is
    // not set.
    _setProperty (parameterIndex, modulatorIndex, QRVParamInfo::ModAmount, 0.0);
    _setProperty (parameterIndex, modulatorIndex, QRVParamInfo::ModBypass, false);
    _setProperty (parameterIndex, modulatorIndex, QRVParamInfo::ModBiPolar, false);
    _setProperty (parameterIndex, modulatorIndex, QRVParamInfo::ModRemapSkew, 0.0);

    // The link goes before the notifications, so a listener that asks which modulator is active on
    // this parameter no longer gets the removed one.
    QRVModulationConnection::forAssignment (info, modulatorIndex).removeFrom (mProcessorInterface);
    target.mParameter->sendModulatorConnectionChangedMessage (modulatorIndex);
    mHighlightState->sanitizeModulationHighlightState (modulatorIndex);
    return record;
}

void QRVModulationManager::createDepthModulationConnection (int parameterIndex, int modulatorIndex, int, bool, bool)
{
    const auto target = _getTarget (parameterIndex);
    if (target.mParameter == nullptr || ! target.mParameter->getParamInfo().isModulatable)
        return;

    _reportEdit (newDepthModulationEdit);
    QRVModulationConnection::forDepthModulation (target.mParameter->getParamInfo(), modulatorIndex).addTo (mProcessorInterface);

    // The amount is copied to the range before it is cleared; the other way round, the range would
    // be read as 0. An amount of 0.25 becomes a range of 0.25 with an amount of 0.
    _setProperty (parameterIndex, modulatorIndex, QRVParamInfo::DepthModRange,
                  (double) getModulationAmount (parameterIndex, modulatorIndex));
    setModulationAmount (parameterIndex, modulatorIndex, 0.0f);

    mHighlightState->setSelectedModulator (modulatorIndex);
    target.mParameter->sendModulatorConnectionChangedMessage (modulatorIndex);
}

QRVDepthModulationRecord QRVModulationManager::removeDepthModulationConnection (int parameterIndex, int depthModulatorIndex,
                                                                                int modulatorIndex, bool)
{
    const auto target = _getTarget (parameterIndex);
    if (target.mParameter == nullptr)
        return { depthModulatorIndex, 0.0f };

    // Both values are read before the range is cleared, since the fold below and the returned
    // record need them as they were.
    const float amount = getModulationAmount (parameterIndex, modulatorIndex);
    const float range = getDepthModulationRange (parameterIndex, modulatorIndex);
    _setProperty (parameterIndex, modulatorIndex, QRVParamInfo::DepthModRange, 0.0);

    // The range returns to the amount: taken whole when there is no amount, added when both point
    // the same way (a zero counts by its sign), dropped when they oppose.
    float newAmount = amount;
    // An amount of 0 with a range of 0.4 gives 0.4. An amount of 0.7 with a range of 0.5 adds up
    // to 1.2 and is limited to 1. An amount of 0.3 with a range of -0.2 stays 0.3, because the
    // signs differ.
    if (amount == 0.0f)
        newAmount = range;
    else if (std::signbit (amount) == std::signbit (range))
        newAmount = juce::jlimit (-1.0f, 1.0f, amount + range);

    setModulationAmount (parameterIndex, modulatorIndex, newAmount);

    QRVModulationConnection::forDepthModulation (target.mParameter->getParamInfo(), modulatorIndex).removeFrom (mProcessorInterface);
    target.mParameter->sendModulatorConnectionChangedMessage (modulatorIndex);
    mHighlightState->sanitizeModulationHighlightState (depthModulatorIndex);
    return { depthModulatorIndex, range };
}

//==============================================================================
void QRVModulationManager::setModulationAmount (int parameterIndex, int modulatorIndex, float amount)
{
    _setProperty (parameterIndex, modulatorIndex, QRVParamInfo::ModAmount, (double) amount);
}

float QRVModulationManager::getModulationAmount (int parameterIndex, int modulatorIndex) const
{
    return (float) _getProperty (parameterIndex, modulatorIndex, QRVParamInfo::ModAmount);
}

float QRVModulationManager::getDepthModulationRange (int parameterIndex, int modulatorIndex) const
{
    return (float) _getProperty (parameterIndex, modulatorIndex, QRVParamInfo::DepthModRange);
}

void QRVModulationManager::setModulationBipolar (int parameterIndex, int modulatorIndex, bool isBipolar)
{
    _setProperty (parameterIndex, modulatorIndex, QRVParamInfo::ModBiPolar, isBipolar);
}

bool QRVModulationManager::isModulationBiPolar (int parameterIndex, int modulatorIndex) const
{
    return (bool) _getProperty (parameterIndex, modulatorIndex, QRVParamInfo::ModBiPolar);
}

bool QRVModulationManager::isModulationBypassed (int parameterIndex, int modulatorIndex) const
{
    return (bool) _getProperty (parameterIndex, modulatorIndex, QRVParamInfo::ModBypass);
}

bool QRVModulationManager::isNewModConnectionAcceptable (int parameterIndex, int modulatorIndex) const
{
    const auto target = _getTarget (parameterIndex);
    if (target.mParameter == nullptr)
        return false;

    const auto& info = target.mParameter->getParamInfo();

    if (info.isModulatable && QRVModulationConnection::forAssignment (info, modulatorIndex).existsIn (mProcessorInterface))
        return false;

    // A link from the modulator node back to a node that already feeds it would close a loop in
    // the graph. Parameters whose node ID is -1 are refused by the same test.
    if (QRVModulationConnection::nodeFeedsModulatorNode (mProcessorInterface, info.nodeID) || info.nodeID == -1)
        return false;

    return QRVModulationConnection::modulatorNodeTakesAssignments (mProcessorInterface);
}

void QRVModulationManager::sendConnectionBypassChangedMessage (int parameterIndex, int modulatorIndex)
{
    // The flag is neither read nor written here, so the caller must store it first; otherwise a
    // listener that asks isModulationBypassed gets the old value.
    mModulationListeners.callExcludingOnMessageThread (nullptr,
                                                       [parameterIndex, modulatorIndex] (Listener& l)
                                                       { l.connectionBypassStateChanged (parameterIndex, modulatorIndex); },
                                                       false);
}

//==============================================================================
QRVModulationManager::Target QRVModulationManager::_getTarget (int parameterIndex) const
{
    // A missing manager, parameter or tree gives the same empty target, so callers need to test
    // only mParameter.
    auto* parameterManager = mProcessorInterface != nullptr ? mProcessorInterface->getParameterManagerInterface() : nullptr;
    auto* parameter = parameterManager != nullptr ? parameterManager->getParameterForID (parameterIndex) : nullptr;
    if (parameter == nullptr)
        return {};

    // The node's state tree, as the parameter manager hands it to every control.
    auto nodeTree = parameterManager->getNodeValueTree (parameter->getParamInfo().nodeID);
    if (! nodeTree.isValid())
        return {};

    // A juce::ValueTree is a handle to shared data, so a write through this copy reaches the
    // node's own state.
    return { parameter, nodeTree };
}

juce::var QRVModulationManager::_getProperty (int parameterIndex, int modulatorIndex, QRVParamInfo::ModulatorPropertyType type) const
{
    const auto target = _getTarget (parameterIndex);
    // An empty var converts to 0 and to false, which is what the typed getters then return.
    if (target.mParameter == nullptr)
        return {};

    const auto name = target.mParameter->getParamInfo().getModIdentifier (type, modulatorIndex);
    // The default matches the kind of setting: false for the two flags, 0.0 for the amount, the
    // range and the skew.
    const bool isFlag = type == QRVParamInfo::ModBypass || type == QRVParamInfo::ModBiPolar;
    return target.mNodeTree.getProperty (name, isFlag ? juce::var (false) : juce::var (0.0));
}

void QRVModulationManager::_setProperty (int parameterIndex, int modulatorIndex, QRVParamInfo::ModulatorPropertyType type,
                                         const juce::var& value)
{
    auto target = _getTarget (parameterIndex);
    if (target.mParameter == nullptr)
        return;

    // Passing no undo manager keeps the write out of any undo history. JUCE calls the tree's
    // listeners only when the value differs from the stored one, so rewriting the same amount is
    // silent.
    target.mNodeTree.setProperty (target.mParameter->getParamInfo().getModIdentifier (type, modulatorIndex), value, nullptr);
}

void QRVModulationManager::_reportEdit (int editKind)
{
    // The usage analytics count assignments (kind 2) and depth modulations (kind 3) as edits of
    // the session.
    if (auto* analytics = mProcessorInterface != nullptr ? mProcessorInterface->getAnalyticsManagerInterface() : nullptr)
        analytics->pushEditEvent (QRVCreationEditType (editKind));
}
