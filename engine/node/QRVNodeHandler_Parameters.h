#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class QRVParameter;
class QRVProcessorNodeBase;

/** Binds a node to its host parameters: holds the parameters in the node's order, reads their
    smoothed values for the node's block, keeps the last normalised value and the modulation offset
    of each for the parameter manager's live values, and follows the node's mapping-selector
    properties so that a parameter's mapping changes with the node's state.

    Threads: binding and the state-tree listener on the message thread; the reads on the audio
    thread inside the node's block. The per-parameter values and flags that the other side reads
    are atomic. */
class QRVNodeHandler_Parameters : public juce::ValueTree::Listener
{
public:
    /** The five modulation settings of one parameter-modulator pair, cached from the node's state
        tree with their property names. No modulation source exists in this product, so none is
        made. */
    struct ParameterToModulatorState
    {
        float mAmount = 0.0f;
        bool mBypass = false;
        bool mBipolar = false;
        float mRemapSkew = 0.0f;
        float mDepthRange = 0.0f;
        juce::Identifier mAmountID, mBypassID, mBipolarID, mRemapSkewID, mDepthRangeID;
    };

    /** The modulation property names of one parameter, as the processor hands them over when it
        binds the parameters. */
    struct QRVModIdentifierCache
    {
        std::vector<juce::Identifier> mIdentifiers;
    };

    /** Registers on the node's state tree. */
    QRVNodeHandler_Parameters (QRVProcessorNodeBase& node, int numParameters);
    /** Leaves the node's state tree. */
    ~QRVNodeHandler_Parameters() override;

    int getNumParameters() const noexcept { return (int) mParameters.size(); }

    /** Binds parameter `index` of the node (an index outside the node's count is logged and
        ignored). A parameter with several mappings writes its current mapping into the node's
        mapping-selector property. The cache is accepted and not consulted. Message thread. */
    void setParameterPointer (int index, QRVParameter* parameter, std::map<juce::String, QRVModIdentifierCache>& cache);
    /** The bound parameter, or null. */
    QRVParameter* getParameter (int index) const noexcept;

    /** Sets every bound parameter's ramp to the given length and brings it to rest on its value.
        The node's preparation. */
    void prepareParameters (int rampLengthInSteps);

    /** Advances the parameter's ramp by numSamples and returns its value in the current mapping's
        units, snapped; with storeNormalised, also stores the normalised value (and clears the
        modulation offset). 0 for an index or parameter that is not bound. Audio thread; never
        allocates or locks. */
    float _calcParamReturnMapped (int index, QRVParameter* parameter, bool storeNormalised, int numSamples);

    //==============================================================================
    /** The last normalised value read for the parameter (0 outside the count). Any thread. */
    float getNormalisedValue (int index) const noexcept;
    void setNormalisedValue (int index, float normalisedValue) noexcept;
    /** The normalised offset that the parameter manager adds for the live value. Any thread. */
    float getModulationValue (int index) const noexcept;
    void setModulationValue (int index, float offset) noexcept;

    /** Whether the parameter has modulation input. Any thread. */
    bool isModulated (int index) const noexcept;
    void setModulated (int index, bool isModulated) noexcept;
    /** Clears every modulated flag; each connection change of the node does. */
    void clearModulatedFlags() noexcept;

    //==============================================================================
    /** Follows the mapping-selector properties: every bound parameter whose selector is the
        property takes the mapping it names, under the node's callback lock. Message thread. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

private:
    QRVProcessorNodeBase& mNode;
    std::vector<QRVParameter*> mParameters;
    std::vector<std::atomic<float>> mNormalisedValues;
    std::vector<std::atomic<float>> mModulationValues;
    std::vector<std::atomic<bool>> mModulatedFlags;
    std::vector<int> mParameterIntegers;
    std::vector<std::vector<std::unique_ptr<ParameterToModulatorState>>> mModulatorStates;
    juce::Random mRandom;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVNodeHandler_Parameters)
};
