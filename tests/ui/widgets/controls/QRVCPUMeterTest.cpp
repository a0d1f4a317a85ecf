#include "core/messaging/QRVMessageManager.h"
#include "core/settings/QRVGlobalInfo.h"
#include "definitions/QRVInterfaceDefines.h"
#include "processor/QRVProcessorProfiling.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVCPUMeter.h"

#include <gtest/gtest.h>

#include <cmath>

// The CPU meter in a real window: nothing at all while the developer feature is off; while it is
// on, the load read on each frame as a bar whose colour blends from purple to red above 75 %, a
// percentage, a peak held for one paint, the hover tint and the information menu. The bus message
// switches it; the processor's measurement follows; a real processor running audio feeds it.

namespace QRVCPUMeterTest
{
namespace
{
using namespace QRVViewTestSupport;
namespace Colors = QRVInterfaceDefines::Colors;

const juce::String profilingChanged { "PROCESSOR_PROFILING_CHANGED" };

/** Developer mode is fixed by the settings file as the settings load. */
void writeDeveloperSettings (const QRVTemporaryDataHome& home)
{
    const auto settings = home.getDataHome().getChildFile ("Varnel/Tiravo/global.settings");
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText ("<GLOBAL_INFO DEV_FEATURES_MODE=\"1\"/>");
}

/** A locator whose load the test chooses and which records what the meter asks of the measurement. */
class LoadLocator : public QRVTestLocator
{
public:
    float getCurrentCPUUsage() override { return mLoad; }
    void setCPUProfilingActive (bool active) override { mProfilingCalls.push_back (active); }

    float mLoad = 0.0f;
    std::vector<bool> mProfilingCalls;
};

/** The blend the bar takes between 0.75 and 1, computed with the exact sine. */
juce::Colour expectedBlend (float usage)
{
    const auto amount = std::sin ((usage - 0.75) / 0.25 * juce::MathConstants<double>::halfPi);
    const auto mix = [amount] (juce::uint8 from, juce::uint8 to) { return (double) from + ((double) to - (double) from) * amount; };
    const auto purple = Colors::PURPS_200, red = Colors::RED_100;
    return juce::Colour::fromFloatRGBA ((float) mix (purple.getRed(), red.getRed()) / 255.0f,
                                        (float) mix (purple.getGreen(), red.getGreen()) / 255.0f,
                                        (float) mix (purple.getBlue(), red.getBlue()) / 255.0f, 1.0f);
}

/** How far the pixels of an area go from the background towards the text colour (the largest
    fraction found), after checking that every pixel lies on the way between the two: anti-aliased
    text of that colour and nothing else. */
float textCoverage (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, juce::Colour text)
{
    const int channels[3][2] { { background.getRed(), text.getRed() }, { background.getGreen(), text.getGreen() }, { background.getBlue(), text.getBlue() } };
    int widest = 0;
    for (int c = 1; c < 3; ++c)
        if (std::abs (channels[c][1] - channels[c][0]) > std::abs (channels[widest][1] - channels[widest][0]))
            widest = c;

    float largest = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const int values[3] { pixel.getRed(), pixel.getGreen(), pixel.getBlue() };
            const auto fraction = (float) (values[widest] - channels[widest][0]) / (float) (channels[widest][1] - channels[widest][0]);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR (values[c], channels[c][0] + fraction * (float) (channels[c][1] - channels[c][0]), 4.0f) << x << ", " << y;
            largest = juce::jmax (largest, fraction);
        }

    return largest;
}

class CPUMeter : public ::testing::Test
{
protected:
    CPUMeter()
    {
        writeDeveloperSettings (mDataHome);
        mGlobalInfo = std::make_unique<QRVGlobalInfo> (&mLocator);
        mBus = std::make_unique<QRVMessageManager> (&mLocator);
        mLocator.setGlobalInfo (mGlobalInfo.get());
        mLocator.setMessageManager (mBus.get());
        mScene.setSize (200, 60);
    }

    ~CPUMeter() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        mWindow.reset();
        mMeter.reset();
    }

    /** The meter at (20, 20), 120 x 24, in a window. */
    QRVCPUMeter& makeMeter()
    {
        mMeter = std::make_unique<QRVCPUMeter> (&mLocator);
        mMeter->setBounds (20, 20, 120, 24);
        mScene.addAndMakeVisible (*mMeter);
        mWindow = std::make_unique<QRVTestWindow> (mScene);
        return *mMeter;
    }

    void setFeature (bool on)
    {
        mGlobalInfo->setDevFeatureValue (QRVProcessorProfiling::PROCESSOR_PROFILING_ID, on);
        mBus->postMessage (profilingChanged, {}, {}, {}, {});
    }

    /** One frame with the load at `usage`. */
    void frameAt (float usage)
    {
        mLocator.mLoad = usage;
        mMeter->onVBlankCallback();
    }

    /** One paint of the meter, as the window would do it. */
    juce::Image paintOnce() { return mMeter->createComponentSnapshot (mMeter->getLocalBounds(), true, 1.0f); }

    QRVTemporaryDataHome mDataHome;
    LoadLocator mLocator;
    std::unique_ptr<QRVGlobalInfo> mGlobalInfo;
    std::unique_ptr<QRVMessageManager> mBus;
    juce::Component mScene;
    std::unique_ptr<QRVCPUMeter> mMeter;
    std::unique_ptr<QRVTestWindow> mWindow;
};

//==============================================================================
TEST_F (CPUMeter, TextsAndColoursFollowTheThresholds)
{
    struct Case { float usage; const char* text; };
    for (const auto& c : { Case { 0.0f, "0%" }, Case { 0.5f, "50%" }, Case { 0.125f, "13%" }, Case { 0.745f, "75%" },
                           Case { 0.875f, "88%" }, Case { 0.999f, "100%" }, Case { 1.0f, "100%" } })
        EXPECT_EQ (QRVCPUMeter::getTextForUsage (c.usage), c.text) << c.usage;

    EXPECT_EQ (QRVCPUMeter::getColourForUsage (0.0f), Colors::PURPS_200);
    EXPECT_EQ (QRVCPUMeter::getColourForUsage (0.7499f), Colors::PURPS_200);
    EXPECT_EQ (QRVCPUMeter::getColourForUsage (1.0f), Colors::RED_100);
    for (const auto usage : { 0.75f, 0.8f, 0.875f, 0.95f, 0.999f })
        EXPECT_LE (channelDistance (QRVCPUMeter::getColourForUsage (usage), expectedBlend (usage)), 1) << usage;

    // At 87.5 % the blend is sin(pi / 4) of the way from purple to red.
    EXPECT_LE (channelDistance (QRVCPUMeter::getColourForUsage (0.875f), Colors::PURPS_200.interpolatedWith (Colors::RED_100, 0.70711f)), 1);
}

TEST_F (CPUMeter, WithTheFeatureOffNothingIsDrawnMeasuredOrClickable)
{
    auto& meter = makeMeter();
    EXPECT_FALSE (meter.isProfilingActive());
    EXPECT_FALSE (meter.isCallingVBlankCallback());
    EXPECT_EQ (mLocator.mProfilingCalls, std::vector<bool> ({ false }));

    const auto image = paintOnce();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    click (meter, { 60, 12 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu";
}

TEST_F (CPUMeter, TheBusMessageSwitchesMeasurementFramesAndReadingsFromZero)
{
    auto& meter = makeMeter();
    setFeature (true);
    EXPECT_TRUE (meter.isProfilingActive());
    EXPECT_TRUE (meter.isCallingVBlankCallback());
    EXPECT_EQ (mLocator.mProfilingCalls, std::vector<bool> ({ false, true }));

    frameAt (0.6f);
    EXPECT_FLOAT_EQ (meter.getCpuUsage(), 0.6f);
    frameAt (0.605f);
    EXPECT_FLOAT_EQ (meter.getCpuUsage(), 0.6f) << "within one percentage point";
    frameAt (0.62f);
    EXPECT_FLOAT_EQ (meter.getCpuUsage(), 0.62f);

    setFeature (false);
    EXPECT_FALSE (meter.isCallingVBlankCallback());
    EXPECT_FLOAT_EQ (meter.getCpuUsage(), 0.0f);
    setFeature (true);
    EXPECT_FLOAT_EQ (meter.getCpuUsage(), 0.0f) << "on again starts from 0 %";
    const auto image = paintOnce();
    EXPECT_LE (channelDistance (image.getPixelAt (30, 2), Colors::MONO_800), 1);

    mWindow.reset();
    mMeter.reset();
    EXPECT_EQ (mLocator.mProfilingCalls, std::vector<bool> ({ false, true, false, true, false })) << "closing stops it";
}

TEST_F (CPUMeter, TheBarShowsTheLoadInItsColourAndHoldsAPeakForOnePaint)
{
    makeMeter();
    setFeature (true);

    // Ascending, so that each picture shows its own reading (a peak is held for one paint).
    struct Case { float usage; const char* name; int barEnd; };
    for (const auto& c : { Case { 0.5f, "50", 60 }, Case { 0.875f, "87_5", 105 }, Case { 1.0f, "100", 120 } })
    {
        frameAt (c.usage);
        const auto image = paintOnce();
        QRVScreenshots::save (image, juce::String ("QRVCPUMeter_") + c.name);

        const auto bar = QRVCPUMeter::getColourForUsage (c.usage);
        EXPECT_LE (channelDistance (image.getPixelAt (10, 6), bar), 1) << c.name;
        EXPECT_LE (channelDistance (image.getPixelAt (c.barEnd - 1, 6), bar), 2) << c.name << ": by the clip's edge";
        if (c.barEnd < 120)
        {
            EXPECT_LE (channelDistance (image.getPixelAt (c.barEnd, 6), Colors::MONO_800), 1) << c.name;
        }
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";

        // The percentage sits in the middle, in MONO_100: its edge pixels blend the background
        // towards it, its inner ones reach it.
        const auto background = c.barEnd <= 64 ? Colors::MONO_800 : bar;
        EXPECT_GT (textCoverage (image, { 64, 4, 16, 16 }, background, Colors::MONO_100), 0.8f) << c.name;
    }

    // A high reading, then a lower one: the second paint still shows the high one, the third not.
    frameAt (0.9f);
    paintOnce();
    frameAt (0.3f);
    const auto held = paintOnce();
    EXPECT_LE (channelDistance (held.getPixelAt (100, 4), QRVCPUMeter::getColourForUsage (0.9f)), 1);
    const auto after = paintOnce();
    EXPECT_LE (channelDistance (after.getPixelAt (100, 4), Colors::MONO_800), 1);
    EXPECT_LE (channelDistance (after.getPixelAt (30, 4), Colors::PURPS_200), 1);
}

TEST_F (CPUMeter, HoveringTintsTheWholeMeter)
{
    auto& meter = makeMeter();
    setFeature (true);
    frameAt (0.5f);

    juce::Desktop::setMousePosition (meter.localPointToGlobal (juce::Point<int> (100, 12)));
    moveTo (meter, { 100, 12 });
    ASSERT_TRUE (meter.isMouseOver());
    const auto image = paintOnce();
    QRVScreenshots::save (image, "QRVCPUMeter_hovered");

    const auto tint = Colors::MONO_100.withAlpha ((juce::uint8) 0x1A);
    EXPECT_LE (channelDistance (image.getPixelAt (100, 2), Colors::MONO_800.overlaidWith (tint)), 1);
    EXPECT_LE (channelDistance (image.getPixelAt (10, 2), Colors::PURPS_200.overlaidWith (tint)), 1);

    juce::Desktop::setMousePosition (mScene.localPointToGlobal (juce::Point<int> (-50, -50)));
    moveAway (meter);
}

//==============================================================================
TEST_F (CPUMeter, TheInformationMenuListsRateBlockSizeAndLatency)
{
    TiravoAudioProcessor processor;
    mLocator.setProcessor (&processor);
    auto& meter = makeMeter();
    setFeature (true);

    const auto texts = [&meter] {
        juce::StringArray result;
        auto menu = meter.createInformationMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            EXPECT_FALSE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
            result.add (juce::String (item.itemID) + " " + item.text);
        }
        return result.joinIntoString ("|");
    };

    // Not prepared yet: no rate, so no time for the latency.
    EXPECT_EQ (texts(), "1 Sample rate: 0 Hz|2 Block size: 0 samples|3 Latency: " + juce::String (processor.getLatencySamples()) + " samples (- ms)");

    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.setLatencySamples (64);
    EXPECT_EQ (texts(), "1 Sample rate: 48000 Hz|2 Block size: 512 samples|3 Latency: 64 samples (1.3 ms)");
    processor.setRateAndBufferSizeDetails (44100.4, 64);
    processor.setLatencySamples (1000);
    EXPECT_EQ (texts(), "1 Sample rate: 44100 Hz|2 Block size: 64 samples|3 Latency: 1000 samples (22.7 ms)");

    // A click opens it at the meter.
    click (meter, { 60, 12 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    mLocator.setProcessor (nullptr);
}

//==============================================================================
TEST (CPUMeterWithAudio, ARunningProcessorFeedsTheMeterUntilTheMeterCloses)
{
    QRVTemporaryDataHome home;
    writeDeveloperSettings (home);
    TiravoAudioProcessor processor;
    processor.getGlobalInfo()->setDevFeatureValue (QRVProcessorProfiling::PROCESSOR_PROFILING_ID, true);
    // At a high rate a block of 64 samples lasts 167 us, so the light load of an empty equaliser
    // still reads clearly above the meter's step of one percentage point.
    processor.prepareToPlay (384000.0, 64);

    juce::Component scene;
    scene.setSize (160, 40);
    auto meter = std::make_unique<QRVCPUMeter> (&processor);
    meter->setBounds (10, 10, 120, 24);
    scene.addAndMakeVisible (*meter);
    QRVTestWindow window (scene);
    ASSERT_TRUE (meter->isProfilingActive());

    {
        // Frames arrive from the display; the audio thread's load is above 1 % within them.
        QRVTestAudioThread audio (processor);
        EXPECT_TRUE (qrvRunMessageLoopUntil ([&meter] { return meter->getCpuUsage() > 0.0f; }, 10000));
        EXPECT_GT (processor.getCurrentCPUUsage(), 0.0f);

        scene.removeChildComponent (meter.get());
        meter.reset();
        qrvRunMessageLoopFor (50);
        EXPECT_FLOAT_EQ (processor.getCurrentCPUUsage(), 0.0f) << "the measurement stopped with the meter";
    }
    processor.releaseResources();
}
}
}
