#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TiravoAudioProcessor;

/** Builds random but structurally valid plug-in states (and damaged copies of them), plays noise
    through a real instance restored from each, and sorts every silent or non-finite output
    channel by what the state asks for.

    What a channel should carry is worked out here from the state alone, independently of the
    product's code: the equaliser's records are placed on their paths (juce::Path, as the editor
    draws them), turned into frequencies, Q and gains by the documented rules, made into exact
    biquads (std::tan, std::sin, std::cos) and combined as 2 x 2 transfer matrices per frequency
    (routing, series or parallel, filter solo), then with the gains and the dry/wet mix. White
    noise then gives each output channel the mean of |T|^2 over frequency, relative to the input.

    A channel that comes out silent although the expectation is well above silence is a fault;
    one that the expectation calls silent is legitimate, and its kind says why. */
class QRVStateSoundFuzzer
{
public:
    struct Path
    {
        int type = 4;
        int routing = 3;
        double q = 0.70710677;
        std::vector<std::array<double, 4>> points;   ///< x, y, control x, control y
    };

    /** Everything of a state that decides the sound, plus the editor's selected path. */
    struct State
    {
        std::array<double, 8> parameters {};          ///< mapped values, host parameter order
        bool parallel = false, solo = false, adaptiveQ = true, inputSend = false, bypassed = false;
        int limiting = 0;
        int yScale = 1;
        std::vector<Path> paths;
        int oversampling = 0;
        int internalBlockSize = 5;
        int selectedPath = -1;                        ///< not stored: set as the editor would
    };

    /** The mapped range of each host parameter. */
    static constexpr std::array<std::array<double, 2>, 8> parameterRanges {{
        { -60.0, 12.0 }, { -60.0, 12.0 }, { 0.0, 1.0 }, { 0.0, 1.0 },
        { -0.5, 0.5 }, { -1.0, 1.0 }, { -1.0, 1.0 }, { -2.0, 2.0 } }};

    static State makeRandomState (juce::Random& random);
    static std::unique_ptr<juce::XmlElement> toDocument (const State& state);
    static State fromDocument (const juce::XmlElement& document, int selectedPath);
    /** Changes one to three stored values of a document to odd ones (edge values, values out of
        range, text that is no number), as a damaged or hand-edited file would hold. */
    static void mutate (juce::XmlElement& document, juce::Random& random);

    //==============================================================================
    /** The expectation of one output channel, relative to the input's power. */
    struct Expectation
    {
        double powerDecibels[2] {};
        /** Why a channel is expected silent (empty when it is not), per channel. */
        std::string silentBecause[2];
        /** The stacked boosts pass the float range somewhere in the chain. */
        bool overflows = false;
        /** Where most of a channel's expected power lies in one step of the model's grid (a
            resonance narrower than the grid), how long noise takes to fill it: 1 / (pi times
            its half-power width in Hz, measured about the grid's loudest point); 0 where no step
            holds most of it. A needle that takes longer than a render (a Q of 1e6 at 10 Hz takes
            hours) says little of what a render gives. */
        double needleFillSeconds[2] {};
    };

    static Expectation expect (const State& state, double hostRate);

    //==============================================================================
    /** What a rendered state gave. */
    struct Outcome
    {
        double powerDecibels[2] {};
        /** The power of the measured window's second half over its first, in dB. */
        double trendDecibels[2] {};
        /** The longest run of samples that are exactly 0, from the automation on. */
        int longestZeroRun[2] {};
        bool finite = true;
        double seconds = 0.0;
    };

    /** Restores the chunk into the processor (prepared at hostRate), selects the path as the
        editor would, lets the message thread follow, and plays noise through it. */
    static Outcome render (TiravoAudioProcessor& processor, const juce::MemoryBlock& chunk, int selectedPath,
                           double hostRate, int blockSize, juce::Random& noise,
                           const std::function<void()>& automation = {});

    /** Moves some of the five macro parameters to random values, as host automation would. */
    static void automate (TiravoAudioProcessor& processor, juce::Random& random);

    /** The state the processor holds now, read back from its saved chunk. */
    static State appliedState (TiravoAudioProcessor& processor, int selectedPath);

    //==============================================================================
    /** A channel at or below this, relative to the input, is silent. */
    static constexpr double silentDecibels = -100.0;
    /** A channel expected at or above this must not be silent. */
    static constexpr double soundDecibels = -60.0;

    /** The length of a render's noise. */
    static constexpr double renderSeconds = 0.45;

    struct Verdict
    {
        std::string kind;   ///< "" when the channel is not silent
        bool fault = false;
        bool borderline = false;
    };

    static Verdict classify (const Expectation& expectation, const Outcome& outcome, int channel);
    /** As classify, with the expectation before the automation: a dropout (a run of exact
        zeros) while both ask for sound is a fault. */
    static Verdict classify (const Expectation& before, const Expectation& after, const Outcome& outcome, int channel);

    /** Counts of the kinds of silence over a run. */
    struct Tally
    {
        int states = 0, silentStates = 0, nonFinite = 0, faults = 0;
        std::map<std::string, int> kinds;
        std::vector<std::string> faultStates;
        void add (int index, const Verdict verdicts[2], const Outcome& outcome, const juce::String& document);
        std::string summary() const;
    };
};
