/*
 * Turns a node's parameter indices into bound parameters and moves their values between threads.
 * The block reads a value through _calcParamReturnMapped, which advances the ramp and can publish
 * the normalised result in an atomic for other threads. Mapping changes travel through the node's
 * state tree: binding writes the selector property, and the listener passes a changed selector on
 * to the parameters that name it. Accessors check the index, so a wrong one gives 0, false or
 * null, or stores nothing.
 */
#include "engine/node/QRVNodeHandler_Parameters.h"

#include "core/logging/QRVCoreLogSeam.h"
#include "core/parameters/QRVParameter.h"
#include "engine/node/QRVProcessorNodeBase.h"

// A negative count is taken as 0. The other per-parameter vectors take their size from
// mParameters, which must therefore stay declared before them. They keep that size for good, as
// atomics can be neither copied nor moved.
QRVNodeHandler_Parameters::QRVNodeHandler_Parameters (QRVProcessorNodeBase& node, int numParameters)
    : mNode (node),
      mParameters ((size_t) juce::jmax (0, numParameters), nullptr),
      mNormalisedValues (mParameters.size()),
      mModulationValues (mParameters.size()),
      mModulatedFlags (mParameters.size()),
      mParameterIntegers (mParameters.size(), 0),
      mModulatorStates (mParameters.size())
{
    mRandom.setSeedRandomly();
    mNode.getStateTree().addListener (this);
}

QRVNodeHandler_Parameters::~QRVNodeHandler_Parameters()
{
    mNode.getStateTree().removeListener (this);
}

//==============================================================================
void QRVNodeHandler_Parameters::setParameterPointer (int index, QRVParameter* parameter,
                                                     std::map<juce::String, QRVModIdentifierCache>&)
{
    if (! juce::isPositiveAndBelow (index, getNumParameters()))
    {
        QRVCoreLogSeam::write (mNode.getProcessorInterface(), 3,
                               "Node " + juce::String (mNode.getNodeID()) + " has no parameter " + juce::String (index) + " to bind.");
        return;
    }

    mModulatedFlags[(size_t) index].store (false);
    mParameters[(size_t) index] = parameter;

    // A null pointer unbinds the index: the slot and its modulated flag are already cleared at
    // this point.
    if (parameter == nullptr)
        return;

    const auto& info = parameter->getParamInfo();
    // With fewer than two mappings there is nothing to select. Writing a changed value calls
    // valueTreePropertyChanged before setProperty returns, so bound parameters that share this
    // selector take the same mapping index; the pointer is stored above first so that this one is
    // among them.
    if (info.mappings.size() >= 2 && info.mappingSelectorProperty.isNotEmpty())
        mNode.getStateTree().setProperty (juce::Identifier (info.mappingSelectorProperty),
                                          parameter->getCurrentMappingIndex(), nullptr);
}

QRVParameter* QRVNodeHandler_Parameters::getParameter (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumParameters()) ? mParameters[(size_t) index] : nullptr;
}

void QRVNodeHandler_Parameters::prepareParameters (int rampLengthInSteps)
{
    for (auto* parameter : mParameters)
        if (parameter != nullptr)
            parameter->prepareSmoothing (rampLengthInSteps);
}

float QRVNodeHandler_Parameters::_calcParamReturnMapped (int index, QRVParameter* parameter, bool storeNormalised, int numSamples)
{
    if (parameter == nullptr || ! juce::isPositiveAndBelow (index, getNumParameters()))
        return 0.0f;

    // The clamp keeps the input of convertFrom0to1 within its legal 0 to 1.
    const float normalised = juce::jlimit (0.0f, 1.0f, parameter->getNextSmoothNormalisedValue (numSamples));

    if (storeNormalised)
    {
        // A storing read wipes the offset, so a modulation offset for this block has to be set
        // after it.
        mModulationValues[(size_t) index].store (0.0f, std::memory_order_relaxed);
        mNormalisedValues[(size_t) index].store (normalised, std::memory_order_relaxed);
    }

    const auto& range = parameter->getCurrentMapping().mRange;
    // Snapping affects only the returned value. On a linear range of 0 to 10 with interval 1, a
    // normalised 0.26 becomes 2.6 and returns 3, while the stored value stays 0.26.
    return (float) range.snapToLegalValue (range.convertFrom0to1 ((double) normalised));
}

//==============================================================================
float QRVNodeHandler_Parameters::getNormalisedValue (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumParameters()) ? mNormalisedValues[(size_t) index].load (std::memory_order_relaxed) : 0.0f;
}

void QRVNodeHandler_Parameters::setNormalisedValue (int index, float normalisedValue) noexcept
{
    // The value is stored as given, without the clamp that _calcParamReturnMapped applies.
    if (juce::isPositiveAndBelow (index, getNumParameters()))
        mNormalisedValues[(size_t) index].store (normalisedValue, std::memory_order_relaxed);
}

float QRVNodeHandler_Parameters::getModulationValue (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumParameters()) ? mModulationValues[(size_t) index].load (std::memory_order_relaxed) : 0.0f;
}

void QRVNodeHandler_Parameters::setModulationValue (int index, float offset) noexcept
{
    if (juce::isPositiveAndBelow (index, getNumParameters()))
        mModulationValues[(size_t) index].store (offset, std::memory_order_relaxed);
}

bool QRVNodeHandler_Parameters::isModulated (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumParameters()) && mModulatedFlags[(size_t) index].load();
}

void QRVNodeHandler_Parameters::setModulated (int index, bool isModulated) noexcept
{
    if (juce::isPositiveAndBelow (index, getNumParameters()))
        mModulatedFlags[(size_t) index].store (isModulated);
}

void QRVNodeHandler_Parameters::clearModulatedFlags() noexcept
{
    for (auto& flag : mModulatedFlags)
        flag.store (false);
}

//==============================================================================
void QRVNodeHandler_Parameters::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    auto& state = mNode.getStateTree();

    // A ValueTree also reports changes in its children and the removal of a property. Only the
    // node's own tree counts here, so a name it does not hold is ignored, and a removed selector
    // leaves the current mapping in place.
    if (! state.hasProperty (property))
        return;

    for (auto* parameter : mParameters)
    {
        if (parameter == nullptr || parameter->getParamInfo().mappingSelectorProperty != property.toString())
            continue;

        // The node holds this lock for its whole block: a mapping never changes inside one.
        const juce::ScopedLock callbackLock (mNode.getCallbackLock());
        // The lock is taken for each matching parameter, not for the whole loop. It is re-entrant,
        // so a tree write made while the same thread already holds it does not deadlock.
        parameter->setCurrentMappingSkipModel ((int) state[property]);
    }
}
