#include "QRVStateSoundFuzzer.h"

#include "processor/TiravoAudioProcessor.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>

namespace QRVStateSoundFuzzTest
{
namespace
{

// Random but valid plug-in states, and damaged copies of them, restored into real instances (one
// per host rate that plays state after state, and now and then a new one) that then play noise,
// with host automation of the macros part way through: no output is ever non-finite, an intact
// state is taken field by field as written, and every silent channel (or run of exact zeros) is
// one the state asks for (QRVStateSoundFuzzer works out what each channel should carry from the
// state alone).
//
// The suite runs a few hundred states. A larger run is made by hand with the same test:
//   TIRAVO_FUZZ_STATES=20000 TIRAVO_FUZZ_FIRST=0 TIRAVO_FUZZ_OUT=/tmp/fuzz
//       nice build/tests/tiravo_processor_tests --gtest_filter='StateSoundFuzz.*'
// State i depends on the seed and i alone, so a run can be split into slices, and a state that
// crashed or hung (its number is written to TIRAVO_FUZZ_OUT/progress before it runs) can be
// run alone again with TIRAVO_FUZZ_FIRST=i TIRAVO_FUZZ_STATES=1. scripts/state-sound-fuzz.sh runs
// the slices at low priority and goes on past a state that crashed or hung, noting it.

using Fuzzer = QRVStateSoundFuzzer;

constexpr juce::int64 seed = 33;

int environmentNumber (const char* name, int fallback)
{
    const char* text = std::getenv (name);
    return text != nullptr ? std::atoi (text) : fallback;
}

/** Aborts the run, naming the state, when one state takes longer than five minutes (a state
    takes well under a second; a machine loaded past all its cores can stall a low-priority run
    for a minute). */
class Watchdog
{
public:
    Watchdog()
        : mThread ([this]
          {
              std::unique_lock<std::mutex> lock (mMutex);
              int seen = -2;
              while (! mStop)
              {
                  if (mCondition.wait_for (lock, std::chrono::seconds (300), [this] { return mStop; }))
                      return;
                  if (mState.load() == seen)
                  {
                      std::cerr << "HANG: state " << seen << " took more than 300 s" << std::endl;
                      std::abort();
                  }
                  seen = mState.load();
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mMutex);
            mStop = true;
        }
        mCondition.notify_all();
        mThread.join();
    }

    void beginState (int index) { mState.store (index); }

private:
    std::atomic<int> mState { -1 };
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mStop = false;
    std::thread mThread;
};

/** Whether the state an instance took is the one written, within what storing floats as
    doubles and the parameters' float values leave. */
bool sameState (const Fuzzer::State& taken, const Fuzzer::State& written)
{
    const auto near = [] (double a, double b, double tolerance) { return std::abs (a - b) <= tolerance * std::max (1.0, std::abs (b)); };

    for (size_t i = 0; i < written.parameters.size(); ++i)
        if (! near (taken.parameters[i], written.parameters[i], 1.0e-5))
            return false;

    if (taken.parallel != written.parallel || taken.solo != written.solo || taken.adaptiveQ != written.adaptiveQ
        || taken.inputSend != written.inputSend || taken.bypassed != written.bypassed || taken.limiting != written.limiting
        || taken.yScale != written.yScale || taken.oversampling != written.oversampling
        || taken.internalBlockSize != written.internalBlockSize || taken.paths.size() != written.paths.size())
        return false;

    for (size_t i = 0; i < written.paths.size(); ++i)
    {
        const auto& a = taken.paths[i];
        const auto& b = written.paths[i];
        if (a.type != b.type || a.routing != b.routing || ! near (a.q, b.q, 1.0e-6) || a.points.size() != b.points.size())
            return false;

        for (size_t j = 0; j < b.points.size(); ++j)
            for (size_t k = 0; k < 4; ++k)
                if (! near (a.points[j][k], b.points[j][k], 1.0e-6))
                    return false;
    }

    return true;
}

struct Host
{
    double rate;
    int blockSize;
};

/** The hosts the long run plays each state in, one drawn per state. */
const Host hosts[] { { 44100.0, 512 }, { 48000.0, 480 }, { 96000.0, 1024 }, { 22050.0, 300 }, { 192000.0, 2048 } };

/** What the long run draws for a state: its host, whether it plays in a new instance, the state
    and its document (damaged one time in four). */
struct Drawn
{
    int hostIndex = 0;
    bool newInstance = false, damaged = false;
    Fuzzer::State generated;
    std::unique_ptr<juce::XmlElement> document;
};

Drawn drawState (juce::Random& random)
{
    Drawn drawn;
    drawn.hostIndex = random.nextInt ((int) std::size (hosts));
    drawn.newInstance = random.nextInt (10) == 0;
    drawn.generated = Fuzzer::makeRandomState (random);
    drawn.document = Fuzzer::toDocument (drawn.generated);
    drawn.damaged = random.nextInt (4) == 0;
    if (drawn.damaged)
        Fuzzer::mutate (*drawn.document, random);
    return drawn;
}

/** Plays the drawn state as the long run does, with host automation of the macros part way
    through (every filter glides to a new place); before takes the state as it stood then. */
Fuzzer::Outcome playState (TiravoAudioProcessor& processor, const Drawn& drawn, juce::Random& random, Fuzzer::State& before)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*drawn.document, chunk);
    const auto& host = hosts[drawn.hostIndex];
    const int selected = drawn.generated.selectedPath;

    return Fuzzer::render (processor, chunk, selected, host.rate, host.blockSize, random, [&]
    {
        before = Fuzzer::appliedState (processor, selected);
        Fuzzer::automate (processor, random);
    });
}

/** A state of the long run played alone, in a new instance (as the run's first state plays in),
    as the run plays it; the expectations before and after the automation. */
struct Replay
{
    Fuzzer::Outcome outcome;
    Fuzzer::Expectation before, after;
};

Replay replayState (int index)
{
    juce::Random random (seed * 1000003 + index);
    const auto drawn = drawState (random);
    const auto& host = hosts[drawn.hostIndex];

    TiravoAudioProcessor processor;
    processor.prepareToPlay (host.rate, host.blockSize);
    Fuzzer::State before;
    Replay replay;
    replay.outcome = playState (processor, drawn, random, before);
    replay.after = Fuzzer::expect (Fuzzer::appliedState (processor, drawn.generated.selectedPath), host.rate);
    replay.before = Fuzzer::expect (before, host.rate);
    return replay;
}

/** The channel of a replayed state rendered silent, a silence the model names as kind, not as a
    fault. */
void expectSilenceNamed (const Replay& replay, int channel, const std::string& kind)
{
    const auto verdict = Fuzzer::classify (replay.before, replay.after, replay.outcome, channel);

    EXPECT_LE (replay.outcome.powerDecibels[channel], Fuzzer::silentDecibels) << channel;
    EXPECT_EQ (verdict.kind, kind) << channel;
    EXPECT_FALSE (verdict.fault) << channel;
}

TEST (StateSoundFuzz, RandomAndDamagedStatesGiveFiniteSoundAndSilenceOnlyWhereTheStateAsksForIt)
{
    QRVTemporaryDataHome dataHome;

    const int first = environmentNumber ("TIRAVO_FUZZ_FIRST", 0);
    const int count = environmentNumber ("TIRAVO_FUZZ_STATES", 300);
    const char* outText = std::getenv ("TIRAVO_FUZZ_OUT");
    const juce::File out = outText != nullptr ? juce::File (outText) : juce::File();
    if (out != juce::File())
        out.createDirectory();

    std::vector<std::unique_ptr<TiravoAudioProcessor>> processors;
    for (const auto& host : hosts)
    {
        processors.push_back (std::make_unique<TiravoAudioProcessor>());
        processors.back()->prepareToPlay (host.rate, host.blockSize);
    }

    Fuzzer::Tally tally;
    Watchdog watchdog;
    int readDifferently = 0;

    for (int index = first; index < first + count; ++index)
    {
        watchdog.beginState (index);
        if (out != juce::File())
            out.getChildFile ("progress").replaceWithText (juce::String (index));

        juce::Random random (seed * 1000003 + index);
        const auto drawn = drawState (random);
        const auto& host = hosts[drawn.hostIndex];
        const auto& generated = drawn.generated;
        const auto& document = drawn.document;
        const bool damaged = drawn.damaged;

        // Mostly an instance that played the states before (a preset change), now and then a
        // new one (a session opened).
        std::unique_ptr<TiravoAudioProcessor> fresh;
        if (drawn.newInstance)
        {
            fresh = std::make_unique<TiravoAudioProcessor>();
            fresh->prepareToPlay (host.rate, host.blockSize);
        }
        auto& processor = fresh != nullptr ? *fresh : *processors[(size_t) drawn.hostIndex];

        Fuzzer::State before;
        const auto outcome = playState (processor, drawn, random, before);
        const auto applied = Fuzzer::appliedState (processor, generated.selectedPath);

        // An intact state is taken as written.
        if (! damaged && ! sameState (before, generated))
        {
            ++readDifferently;
            ADD_FAILURE() << "state " << index << " was read differently:\n" << document->toString().toStdString();
        }

        const auto expectation = Fuzzer::expect (applied, host.rate);
        const auto expectationBefore = Fuzzer::expect (before, host.rate);
        const Fuzzer::Verdict verdicts[2] { Fuzzer::classify (expectationBefore, expectation, outcome, 0),
                                            Fuzzer::classify (expectationBefore, expectation, outcome, 1) };
        const auto text = document->toString (juce::XmlElement::TextFormat().singleLine());
        tally.add (index, verdicts, outcome, "rate " + juce::String (host.rate) + " selected " + juce::String (generated.selectedPath)
                                               + " expected " + juce::String (expectation.powerDecibels[0]) + "/"
                                               + juce::String (expectation.powerDecibels[1]) + " dB, got "
                                               + juce::String (outcome.powerDecibels[0]) + "/" + juce::String (outcome.powerDecibels[1])
                                               + " dB\n" + text);

        if (out != juce::File())
            for (int c = 0; c < 2; ++c)
                if (! verdicts[c].kind.empty())
                    out.getChildFile ("silent.txt").appendText (juce::String (index) + " ch" + juce::String (c) + " "
                                                                + (verdicts[c].fault ? "FAULT " : "") + verdicts[c].kind
                                                                + " expected " + juce::String (expectation.powerDecibels[c])
                                                                + " got " + juce::String (outcome.powerDecibels[c]) + "\n"
                                                                + (verdicts[c].fault || verdicts[c].borderline ? "  rate " + juce::String (host.rate) + " selected "
                                                                   + juce::String (generated.selectedPath) + " " + text + "\n" : juce::String()));

        EXPECT_TRUE (outcome.finite) << "state " << index;
    }

    std::cout << "[ fuzz     ] " << tally.summary() << "  intact states read differently: " << readDifferently << std::endl;
    if (out != juce::File())
        out.getChildFile ("summary.txt").replaceWithText (tally.summary());

    EXPECT_EQ (tally.nonFinite, 0);
    EXPECT_EQ (readDifferently, 0);
    EXPECT_EQ (tally.faults, 0) << [&] { std::string s; for (const auto& f : tally.faultStates) s += f + "\n"; return s; }();
}

//==============================================================================
// Every kind of silence the fuzzer meets, as a minimal state beside a neighbour that differs in
// the one thing that makes it silent: the silent one is silent on the channels its kind names
// and the expectation gives that kind; the neighbour sounds on both channels, as expected.

Fuzzer::State plainState()
{
    Fuzzer::State state;
    state.parameters = { 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0 };
    return state;
}

Fuzzer::Path pathAt (int type, int routing, double x, double y)
{
    Fuzzer::Path path;
    path.type = type;
    path.routing = routing;
    path.q = 0.7;
    path.points.push_back ({ x, y, 0.0, 0.0 });
    return path;
}

struct SilenceCase
{
    const char* kind;
    bool silentLeft, silentRight;
    double hostRate;
    std::function<void (Fuzzer::State&)> silent, sounding;
};

TEST (StateSoundFuzz, EachKindOfSilenceComesFromTheStateAndItsNeighbourSounds)
{
    QRVTemporaryDataHome dataHome;

    const std::vector<SilenceCase> cases {
        { "input gain at -60 dB", true, true, 48000.0,
          [] (Fuzzer::State& s) { s.parameters[0] = -60.0; },
          [] (Fuzzer::State& s) { s.parameters[0] = -47.0; } },
        { "output gain at -60 dB, fully wet", true, true, 48000.0,
          [] (Fuzzer::State& s) { s.parameters[1] = -60.0; },
          [] (Fuzzer::State& s) { s.parameters[1] = -60.0; s.parameters[2] = 0.9; } },
        { "input and output gain near -60 dB (faded below -48 dB), fully wet", true, true, 48000.0,
          [] (Fuzzer::State& s) { s.parameters[0] = -52.0; s.parameters[1] = -52.0; },
          [] (Fuzzer::State& s) { s.parameters[0] = -52.0; s.parameters[1] = 12.0; } },
        // Filter solo plays the difference a path makes; a left-routed path makes none on the right.
        { "solo of a one-channel path: the other channel", false, true, 48000.0,
          [] (Fuzzer::State& s) { s.solo = true; s.selectedPath = 0; s.paths = { pathAt (4, 1, 0.5, 0.2) }; },
          [] (Fuzzer::State& s) { s.solo = true; s.selectedPath = 0; s.paths = { pathAt (4, 3, 0.5, 0.2) }; } },
        { "solo of a path that changes (almost) nothing here", true, true, 48000.0,
          [] (Fuzzer::State& s) { s.solo = true; s.selectedPath = 0; s.paths = { pathAt (4, 3, 0.5, 0.5) }; },
          [] (Fuzzer::State& s) { s.solo = true; s.selectedPath = 0; s.paths = { pathAt (4, 3, 0.5, 0.3) }; } },
        { "solo of a path that filters nothing (routing or type unknown)", true, true, 48000.0,
          [] (Fuzzer::State& s) { s.solo = true; s.selectedPath = 0; s.paths = { pathAt (4, 0, 0.5, 0.2) }; },
          [] (Fuzzer::State& s) { s.solo = false; s.selectedPath = 0; s.paths = { pathAt (4, 0, 0.5, 0.2) }; } },
        // A gainless type takes its Q from its height: at the lowest height of the 36 dB scale
        // stretched by Scale 2 (-432 dB) its Q is 1e-6, the filter's limit. A band pass (peak
        // gain Q) then passes -120 dB at most; a high pass damped that far cuts as much.
        { "the paths cut everything (band pass)", true, true, 48000.0,
          [] (Fuzzer::State& s) { s.yScale = 2; s.parameters[7] = 2.0; s.paths = { pathAt (1, 3, 0.5, 3.5) }; },
          [] (Fuzzer::State& s) { s.yScale = 2; s.parameters[7] = 2.0; s.paths = { pathAt (1, 3, 0.5, 0.5) }; } },
        { "the paths cut everything (high pass)", true, true, 48000.0,
          [] (Fuzzer::State& s) { s.yScale = 2; s.parameters[7] = 2.0; s.paths = { pathAt (2, 3, 1.0, 3.5) }; },
          [] (Fuzzer::State& s) { s.yScale = 2; s.parameters[7] = 2.0; s.paths = { pathAt (2, 3, 0.5, 0.5) }; } },
        // Half dry, half the solo difference of a path that passes nothing: the difference is the
        // inverted input, which cancels the dry half (at 96 kHz, where the node does not
        // oversample, the two are aligned to the sample).
        { "dry and wet cancel", true, true, 96000.0,
          [] (Fuzzer::State& s) { s.parameters[2] = 0.5; s.solo = true; s.selectedPath = 0; s.yScale = 2; s.parameters[7] = 2.0;
                                  s.paths = { pathAt (1, 3, 0.5, 3.5) }; },
          [] (Fuzzer::State& s) { s.parameters[2] = 0.4; s.solo = true; s.selectedPath = 0; s.yScale = 2; s.parameters[7] = 2.0;
                                  s.paths = { pathAt (1, 3, 0.5, 3.5) }; } },
    };

    for (const auto& c : cases)
    {
        for (const bool silent : { true, false })
        {
            SCOPED_TRACE (std::string (c.kind) + (silent ? "" : ", the neighbour"));
            auto state = plainState();
            (silent ? c.silent : c.sounding) (state);

            TiravoAudioProcessor processor;
            processor.prepareToPlay (c.hostRate, 512);
            juce::MemoryBlock chunk;
            juce::AudioProcessor::copyXmlToBinary (*Fuzzer::toDocument (state), chunk);
            juce::Random noise (7);
            const auto outcome = Fuzzer::render (processor, chunk, state.selectedPath, c.hostRate, 512, noise);
            const auto expectation = Fuzzer::expect (state, c.hostRate);

            for (int channel = 0; channel < 2; ++channel)
            {
                const bool silentHere = silent && (channel == 0 ? c.silentLeft : c.silentRight);
                const auto verdict = Fuzzer::classify (expectation, outcome, channel);
                EXPECT_FALSE (verdict.fault) << channel;

                if (silentHere)
                {
                    EXPECT_LE (outcome.powerDecibels[channel], Fuzzer::silentDecibels) << channel;
                    EXPECT_EQ (verdict.kind, c.kind) << channel;
                }
                else
                {
                    EXPECT_GT (outcome.powerDecibels[channel], Fuzzer::soundDecibels) << channel;
                    EXPECT_GT (expectation.powerDecibels[channel], Fuzzer::soundDecibels) << channel;
                    // Within what the model leaves out (the oversamplers' band edges, the limiter).
                    EXPECT_NEAR (outcome.powerDecibels[channel], expectation.powerDecibels[channel], 1.5) << channel;
                }
            }
        }
    }
}

//==============================================================================
// Found by the long run (state 425604 of seed 33), the same in another mode. Among its eight
// paths a low pass whose Q comes from its height (its point far below the graph: 1e6 at the most)
// stood near the filter's top clamp at the bank's 96 kHz (the processor oversampling twice at
// 48 kHz), its poles at the Nyquist angle with a radius of 1 - 7e-6 (a decay of some 1.5 s). The
// noise, and then a glide of Scale, rang that mode up to an amplitude near 150; the limiter
// clipped both channels into an alternating +-0.944, which the processor's down-sampling removed
// exactly: silence to the end, where the state asks for +13 dB. The low and high passes, band
// passes, notches and all-passes now keep their poles near half the rate within the bound of the
// peaks and shelves (QRVIIRRecipeHelpers::boundedPolesNearNyquist). The state is made as the long
// run made it; the limiter takes a few dB, as the model of the sound leaves it out.
TEST (StateSoundFuzz, ALowPassOfExtremeQNearTheTopClampLeavesBothChannelsSounding)
{
    QRVTemporaryDataHome dataHome;

    const auto replay = replayState (425604);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_GT (replay.after.powerDecibels[channel], 10.0) << channel;
        EXPECT_EQ (Fuzzer::classify (replay.before, replay.after, replay.outcome, channel).kind, "") << channel;
        EXPECT_LT (replay.outcome.longestZeroRun[channel], 16) << channel;
        EXPECT_GT (replay.outcome.powerDecibels[channel], replay.after.powerDecibels[channel] - 6.0) << channel;
    }
}

//==============================================================================
// Met by the long run (state 609953 of seed 33), a fault of the model, not of the sound: unity
// band passes at 10 Hz take the mid (routing 5, a Q of 3981), then the side of it (routing 4, a Q
// of 1e6): exact silence but for their resonance, boosted some 23 dB by the paths between them.
// Its bandwidth (a few thousandths of a Hz) lies between two points of the model's grid, yet one
// point close to it carried the whole level the model expected (-37 dB), which noise would take
// minutes to reach through such a filter: the render, rightly, gave -114 dB. The model now names
// such a level, and the render stays silent.
TEST (StateSoundFuzz, ALevelCarriedByANeedleResonanceIsNamedAndNotCountedAsAFault)
{
    QRVTemporaryDataHome dataHome;

    const auto replay = replayState (609953);

    EXPECT_GT (replay.after.powerDecibels[0], Fuzzer::soundDecibels);
    EXPECT_GT (replay.after.needleFillSeconds[0], Fuzzer::renderSeconds);
    expectSilenceNamed (replay, 0, "a level carried by one resonance narrower than the model's grid, slower to fill than a render");
}

//==============================================================================
// Met by the long run (state 971677 of seed 33), a fault of the model, not of the sound: the
// difference of one stereo peak soloed (-11.7 dB, Q 3.2, at 22 kHz), whose Spread of 0.83 puts
// its right frequency at the filter's top clamp, 0.995 of half the bank's 96 kHz. There the
// plain recipe has its poles and zeros close to the unit circle; the filters keep them within
// the radius that lets every mode near half the rate die within 100 samples, which leaves the
// audible band's magnitude within 0.001 dB but also takes away the plain recipe's small shift
// of phase there, all that its difference was (-42 dB after the input gain). The model left the
// bound out and expected that difference; it now bounds the roots as the filters do.
TEST (StateSoundFuzz, TheSoloOfAPeakAtTheTopClampIsAsSilentAsItsBoundedRootsMakeIt)
{
    QRVTemporaryDataHome dataHome;

    const auto replay = replayState (971677);

    EXPECT_LT (replay.after.powerDecibels[1], Fuzzer::silentDecibels);
    expectSilenceNamed (replay, 1, "solo of a path that changes (almost) nothing here");

    // The left frequency lies within the band, where the peak cuts: that channel sounds.
    EXPECT_GT (replay.outcome.powerDecibels[0], 0.0);
    EXPECT_EQ (Fuzzer::classify (replay.before, replay.after, replay.outcome, 0).kind, "");
}

//==============================================================================
// Met by the long run (state 1088907 of seed 33), a fault of the model: at a host rate of 22.05
// kHz the node doubles its rate twice, to 88.2 kHz, where the model doubled it once. The state
// solos the difference of a left notch at 22 kHz (a Q of 1e6 from its height): at 88.2 kHz that
// lies at a quarter of the rate, far from the bound on roots near half the rate, and changes
// nothing the host hears (-120 dB rendered); at the 44.1 kHz the model took, it lay at the top
// clamp, where the bound widens it across the band (-35 dB expected).
TEST (StateSoundFuzz, ANotchSoloedAtAHostRateOf22kHzRunsAtTheBanks88kHzAndChangesNothingHeard)
{
    QRVTemporaryDataHome dataHome;

    const auto replay = replayState (1088907);

    EXPECT_LT (replay.after.powerDecibels[0], Fuzzer::silentDecibels);
    expectSilenceNamed (replay, 0, "solo of a path that changes (almost) nothing here");
}

//==============================================================================
// Met by the long run (state 1198615 of seed 33), a fault of the model: automated Scale lifts the
// height that gives a unity band pass on the right channel its Q, to 7670 at 107.6 Hz (a
// half-power width of 0.014 Hz). The model's grid caught the needle at one point (-59 dB
// expected), but bounded its fill time by the grid's step there (0.96 Hz: 0.33 s, within a
// render). Its true width fills it in Q / (pi f) = 22.7 s, so the render, rightly, gives -104 dB.
// The model now measures the needle's width about that point.
TEST (StateSoundFuzz, ANeedleOfAutomatedQIsTimedByItsOwnWidthNotTheGridStep)
{
    QRVTemporaryDataHome dataHome;

    const auto replay = replayState (1198615);

    EXPECT_NEAR (replay.after.needleFillSeconds[1], 7669.8 / (juce::MathConstants<double>::pi * 107.62), 0.5);
    expectSilenceNamed (replay, 1, "a level carried by one resonance narrower than the model's grid, slower to fill than a render");

    // The left channel takes the stereo all pass alone.
    EXPECT_EQ (Fuzzer::classify (replay.before, replay.after, replay.outcome, 0).kind, "");
}

//==============================================================================
// Found by the long run (state 9587 of seed 33). A side-routed high shelf boosting by the
// filter's largest gain, then a stereo low shelf with a Q of 1000 (times the adaptive factor:
// -72 dB gives 12) at 22 kHz, the bank at 88.2 kHz (the processor oversampling twice at 44.1
// kHz). When Spread glides from -0.92 to +0.96, the shelf's right frequency sweeps from 11.9 kHz
// to the filter's top clamp (43.88 kHz). A shelf cut by 72 dB puts its poles well above its
// corner: at the clamp the plain recipe put them at 0.9996 x the Nyquist angle with a radius of
// 1 - 8e-8 (a decay of some 140 s). The glide, changing the coefficients under the section's
// memories, pumped that mode to an amplitude near 31600; at the graph's rate the limiter took
// the inaudible tone, compressed the channel by some 50 dB and clipped the rest into an
// alternating +-0.944, which the processor's down-sampling removed exactly: 1166 samples of
// exact zeros, then the right channel some 45 dB down. The recipes now keep the roots of a peak
// or shelf near half the rate within a radius that lets every mode there die within 100 samples
// (QRVIIRRecipeHelpers::boundedNearNyquist), and both channels sound through the glide.
TEST (StateSoundFuzz, ASpreadGlideOnAShelfOfExtremeQAtTheTopClampLeavesBothChannelsSounding)
{
    QRVTemporaryDataHome dataHome;

    auto state = plainState();
    state.parameters = { 0.0, 0.0, 1.0, 0.900459, 0.440364, 0.0, -0.916133, -2.0 };
    state.yScale = 2;
    state.limiting = 2;
    state.oversampling = 1;
    state.internalBlockSize = 2;

    Fuzzer::Path side;
    side.type = 6;
    side.routing = 5;
    side.q = 0.128515;
    side.points = { { 0.539811, -2.5, 0.373415, 3.5 }, { 0.840721, -2.5, -0.0464346, 1.0 }, { 0.488783, 0.5, -2.5, 0.5 },
                    { -2.5, 0.5, 0.537738, 0.5 }, { 0.807716, 0.5, 0.118867, 3.5 } };
    auto shelf = pathAt (5, 3, 0.785081, 0.0);
    shelf.q = 1000.0;
    state.paths = { side, shelf };

    TiravoAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*Fuzzer::toDocument (state), chunk);
    juce::Random noise (1);
    const auto outcome = Fuzzer::render (processor, chunk, -1, 44100.0, 512, noise,
                                         [&] { processor.getParameters()[6]->setValueNotifyingHost (0.982408f); });

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_LT (outcome.longestZeroRun[channel], 16) << channel;
        EXPECT_GT (outcome.powerDecibels[channel], -20.0) << channel;
    }
}

} // namespace
} // namespace QRVStateSoundFuzzTest
