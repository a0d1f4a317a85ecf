#include <string>
#include <juce_core/juce_core.h>

extern "C" __attribute__ ((visibility ("default"))) const char* __asan_default_options()
{
    return "check_initialization_order=1:strict_init_order=1";
}

extern const std::string qrvInitOrderProbeText;
extern const juce::String qrvInitOrderProbeJuceText;

namespace
{
    // Reads another translation unit's global during static initialisation: the fault under test.
    // A std::string is read by code compiled here; a juce::String by JUCE's own compiled code,
    // which the check sees only when JUCE is instrumented as well.
   #if QRV_PROBE_READS_JUCE_STRING
    const bool readAtLoad = (qrvInitOrderProbeJuceText + " and read here").isNotEmpty();
   #else
    const bool readAtLoad = ! (qrvInitOrderProbeText + " and read here").empty();
   #endif
}

int main()
{
    return readAtLoad ? 0 : 1;
}
