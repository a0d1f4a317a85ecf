#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// One main for every test executable: the JUCE runtime (message manager on this thread) lives for
// the whole run, as it does in a host.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
