#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What the host hears of an instance's parameters, in order: "begin I", "value I V" and
    "end I", with I the parameter's index and V its normalised value written with the given
    number of decimals. Register it with the processor's addListener. */
class QRVHostRecord : public juce::AudioProcessorListener
{
public:
    explicit QRVHostRecord (int valueDecimals = 3) : mValueDecimals (valueDecimals) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        mEvents.add ("value " + juce::String (index) + " " + juce::String (value, mValueDecimals));
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { mEvents.add ("begin " + juce::String (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { mEvents.add ("end " + juce::String (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::String joined() const { return mEvents.joinIntoString (","); }

    int countOf (const juce::String& prefix) const
    {
        int count = 0;
        for (const auto& event : mEvents)
            count += event.startsWith (prefix) ? 1 : 0;
        return count;
    }

    juce::StringArray valuesOnly() const
    {
        juce::StringArray values;
        for (const auto& event : mEvents)
            if (event.startsWith ("value"))
                values.add (event);
        return values;
    }

    /** Whether every value lies between a begin and its end. */
    bool everyValueInsideAGesture() const
    {
        bool open = false;
        for (const auto& event : mEvents)
        {
            if (event.startsWith ("begin"))
                open = true;
            else if (event.startsWith ("end"))
                open = false;
            else if (! open)
                return false;
        }
        return ! open;
    }

    juce::StringArray mEvents;

private:
    const int mValueDecimals;
};
