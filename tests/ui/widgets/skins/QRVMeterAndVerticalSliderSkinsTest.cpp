#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "engine/node/QRVProcessorNodeBase.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/skins/QRVParameterKnob.h"
#include "ui/widgets/skins/QRVSliderHorizontalMeterLargeTrack.h"
#include "ui/widgets/skins/QRVSliderMeterKnobLayerGroupBase.h"
#include "ui/widgets/skins/QRVSliderVerticalMeterLargeTrack.h"

#include <gtest/gtest.h>

// The two meter slider skins and the two vertical slider skins of a knob bound in a whole
// instance: their geometry and layer order, their colours read back where their recipes put them,
// the meter following the node's output levels frame by frame in a real window (its span from the
// parameter's range, the translucent slow bar, the clip strips), a meter without span or without
// a bound knob, every skin painted at no size, one pixel and its own, and pictures of the meters.

namespace QRVMeterAndVerticalSliderSkinsTest
{
namespace
{
using namespace QRVInterfaceDefines;
using QRVViewTestSupport::channelDistance;
using Node = QRVProcessorNodeBase;

struct GeometryCase
{
    QRVParameterKnobStyle style;
    int dragType;
    juce::Rectangle<int> containerSize, knobBounds, modSliderBounds, modDropdownBounds;
    float labelWidth;
    int labelY;
    bool buffered;
    int layers;
};

const GeometryCase geometryCases[] {
    { SliderHorizontalMeterLarge, juce::Slider::LinearHorizontal, { 0, 0, 180, 30 }, { 19, 0, 156, 30 }, { 1, 1, 15, 15 }, { 1, 16, 15, 15 }, 1.0f, 224, false, 4 },
    { SliderVerticalMeterLarge, juce::Slider::LinearVertical, { 0, 0, 40, 176 }, { 5, 0, 30, 156 }, { 0, 161, 15, 15 }, { 21, 160, 17, 17 }, 1.0f, 224, false, 4 },
    { SliderVerticalMini, juce::Slider::LinearVertical, { 0, 0, 40, 64 }, { 0, 0, 40, 44 }, { 1, 1, 12, 12 }, { 1, 13, 12, 12 }, 1.0f, 0, true, 3 },
    { SliderVerticalSmall, juce::Slider::LinearVertical, { 0, 0, 34, 92 }, { 0, 6, 34, 72 }, { 1, 8, 12, 12 }, { 1, 20, 12, 12 }, 0.9f, 0, true, 3 },
};

class MeterAndVerticalSliderSkins : public ::testing::Test
{
protected:
    MeterAndVerticalSliderSkins()
    {
        mKnob.setOpaque (false);
        mNode = dynamic_cast<Node*> (mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
    }

    ~MeterAndVerticalSliderSkins() override { mWindow.reset(); }

    QRVParameter& parameter (int index) { return *mProcessor.getParameterManagerInterface()->getParameterForID (index); }

    void bind (QRVParameterKnobStyle style, int parameterIndex, float value)
    {
        mKnob.setKnobStyle (style);
        mKnob.connectToParameter (parameterIndex);
        parameter (parameterIndex).setValueNotifyingHost (value);
    }

    /** The knob in a real window, so that its meter is showing. */
    void showInWindow()
    {
        mScene.setSize (mKnob.getWidth() + 20, mKnob.getHeight() + 20);
        mKnob.setTopLeftPosition (10, 10);
        mScene.addAndMakeVisible (mKnob);
        mWindow = std::make_unique<QRVTestWindow> (mScene);
    }

    QRVSliderMeter& meter()
    {
        auto* group = dynamic_cast<QRVSliderMeterKnobLayerGroupBase*> (mKnob.getSkin());
        if (auto* track = dynamic_cast<QRVSliderHorizontalMeterLargeTrack*> (group->getTrack()))
            return track->mMeter;
        return dynamic_cast<QRVSliderVerticalMeterLargeTrack*> (group->getTrack())->mMeter;
    }

    void setPeaks (float left, float right)
    {
        mNode->setLevel (Node::OUTPUT_AMP_LEFT, left);
        mNode->setLevel (Node::OUTPUT_AMP_RIGHT, right);
    }

    /** The knob's layers painted over MONO_900. */
    juce::Image paintKnob()
    {
        juce::Image image (juce::Image::ARGB, mKnob.getWidth(), mKnob.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (Colors::MONO_900);
        mKnob.paintEntireComponent (g, true);
        return image;
    }

    QRVTemporaryDataHome mDataHome;
    TiravoAudioProcessor mProcessor;
    Node* mNode = nullptr;
    juce::Component mScene;
    QRVParameterKnob mKnob { &mProcessor, nullptr };
    std::unique_ptr<QRVTestWindow> mWindow;
};

TEST_F (MeterAndVerticalSliderSkins, EachStyleBuildsItsSkinWithItsGeometry)
{
    for (const auto& c : geometryCases)
    {
        SCOPED_TRACE ((int) c.style);
        mKnob.setKnobStyle (c.style);
        auto* skin = mKnob.getSkin();
        ASSERT_NE (skin, nullptr);
        EXPECT_EQ (mKnob.getSliderStyle(), c.dragType);
        EXPECT_EQ (skin->getDragType(), c.dragType);
        EXPECT_EQ (skin->getKnobContainerSize(), c.containerSize);
        EXPECT_EQ (skin->getParameterKnobBounds(), c.knobBounds);
        EXPECT_EQ (mKnob.getLocalBounds(), c.knobBounds.withZeroOrigin());
        EXPECT_EQ (skin->getModSliderBounds(), c.modSliderBounds);
        EXPECT_EQ (skin->getModDropdownBounds(), c.modDropdownBounds);
        EXPECT_EQ (skin->getLabelWidth(), c.labelWidth);
        EXPECT_EQ (skin->getLabelY(), c.labelY);
        EXPECT_EQ (skin->getLabelFont(), Fonts::INTERTEXT_SM());
        EXPECT_EQ (skin->getLabelJustification(), 20);
        EXPECT_EQ (skin->getLabelLayout(), 0);
        EXPECT_EQ (skin->getLabelColorDark(), Colors::MONO_600);
        EXPECT_EQ (skin->getLabelColorLight(), Colors::MONO_100);
        EXPECT_TRUE (skin->hasFixedSize());
        EXPECT_TRUE (skin->hasLabel());
        EXPECT_EQ (skin->shouldBufferToImage(), c.buffered);
        // The layers, bottom to top (each view's shadow sits beside it in the group, switched off).
        juce::Array<QRVKnobLayerBase*> layers;
        for (auto* child : skin->getChildren())
            if (auto* layer = dynamic_cast<QRVKnobLayerBase*> (child))
                layers.add (layer);
        ASSERT_EQ (layers.size(), c.layers);

        // Every layer covers the knob and takes no clicks; the meter groups put the lines lowest.
        for (auto* layer : layers)
        {
            EXPECT_EQ (layer->getBounds(), mKnob.getLocalBounds());
            EXPECT_TRUE (layer->isVisible());
            bool clicks = true, childClicks = true;
            layer->getInterceptsMouseClicks (clicks, childClicks);
            EXPECT_FALSE (clicks);
            EXPECT_FALSE (childClicks);
        }
        if (c.layers == 4)
        {
            EXPECT_NE (dynamic_cast<QRVSliderModulationLines*> (layers[0]), nullptr);
            EXPECT_NE (dynamic_cast<QRVSliderModulationLines*> (layers[1]), nullptr);
            EXPECT_TRUE (dynamic_cast<QRVSliderHorizontalMeterLargeTrack*> (layers[2]) != nullptr
                         || dynamic_cast<QRVSliderVerticalMeterLargeTrack*> (layers[2]) != nullptr);
        }
        else
        {
            EXPECT_NE (dynamic_cast<QRVSliderModulationLines*> (layers[1]), nullptr);
        }
    }
}

TEST_F (MeterAndVerticalSliderSkins, TheVerticalSlidersDrawTrackValueBarAndThumbWhereTheRecipesSay)
{
    struct PixelCase { const char* what; QRVParameterKnobStyle style; juce::Point<int> pixel; juce::Colour expected; int tolerance = 3; };
    // Mini track (16, 8, 8, 36), small track (15, 0, 4, 70); value 0.5: the thumb's middle at
    // y 26 and 35, a 6-pixel MONO_300 block around a 2-pixel MONO_400 line; the MONO_300 value bar
    // below it, the MONO_400 track above.
    const PixelCase cases[] {
        { "mini: track above the value", SliderVerticalMini, { 20, 16 }, Colors::MONO_400 },
        { "mini: value bar", SliderVerticalMini, { 20, 36 }, Colors::MONO_300 },
        { "mini: thumb block", SliderVerticalMini, { 20, 23 }, Colors::MONO_300 },
        { "mini: thumb line", SliderVerticalMini, { 20, 25 }, Colors::MONO_400 },
        { "mini: beside the track", SliderVerticalMini, { 10, 25 }, Colors::MONO_900 },
        // The small track is 4 pixels wide: its one-pixel inner shadow shades all of it a little.
        { "small: track above the value", SliderVerticalSmall, { 17, 10 }, Colors::MONO_400, 12 },
        { "small: value bar", SliderVerticalSmall, { 17, 60 }, Colors::MONO_300 },
        { "small: thumb block", SliderVerticalSmall, { 17, 32 }, Colors::MONO_300 },
        { "small: thumb line", SliderVerticalSmall, { 17, 34 }, Colors::MONO_400 },
        { "small: beside the track", SliderVerticalSmall, { 25, 34 }, Colors::MONO_900 },
    };

    for (const auto& c : cases)
    {
        bind (c.style, QRVParameters::MORPH_INDEX, 0.5f);
        const auto image = paintKnob();
        const auto found = image.getPixelAt (c.pixel.x, c.pixel.y);
        EXPECT_LE (channelDistance (found, c.expected), c.tolerance) << c.what << ": " << found.toDisplayString (true);
    }
}

TEST_F (MeterAndVerticalSliderSkins, TheMeterThumbsMarkTheValueOnBothSides)
{
    // Horizontal: the tabs at x = 2 + 0.5 * 152 = 78, outlined in 2F353F along y 2.5 and 27.5.
    bind (SliderHorizontalMeterLarge, QRVParameters::INPUT_GAIN_INDEX, 0.5f);
    auto image = paintKnob();
    const juce::Colour outline (0xFF2F353Fu);
    EXPECT_LE (channelDistance (image.getPixelAt (78, 2), outline), 3);
    EXPECT_LE (channelDistance (image.getPixelAt (78, 27), outline), 3);
    // Inside the upper tab the gradient runs dark at the top to light at the bottom.
    EXPECT_LT (image.getPixelAt (78, 4).getBrightness(), image.getPixelAt (78, 6).getBrightness());
    EXPECT_GT (image.getPixelAt (78, 23).getBrightness(), image.getPixelAt (78, 25).getBrightness());
    EXPECT_EQ (image.getPixelAt (40, 4), Colors::MONO_900) << "nothing away from the value";

    // Vertical: the tabs at y = 2 + 152 - 0.5 * 152 = 78, left at x 2.5, right ending at x 27.5.
    bind (SliderVerticalMeterLarge, QRVParameters::INPUT_GAIN_INDEX, 0.5f);
    image = paintKnob();
    EXPECT_LE (channelDistance (image.getPixelAt (2, 78), outline), 3);
    EXPECT_LE (channelDistance (image.getPixelAt (27, 78), outline), 3);
    EXPECT_LT (image.getPixelAt (4, 78).getBrightness(), image.getPixelAt (6, 78).getBrightness());
}

TEST_F (MeterAndVerticalSliderSkins, TheMeterTakesTheParametersRangeAsItsSpanAndFollowsTheNode)
{
    bind (SliderHorizontalMeterLarge, QRVParameters::INPUT_GAIN_INDEX, 0.5f);
    showInWindow();
    auto& ballistics = meter().getBallistics();
    EXPECT_EQ (meter().mLeftBar, juce::Rectangle<float> (2.0f, 9.0f, 152.0f, 5.0f));
    EXPECT_EQ (meter().mRightBar, juce::Rectangle<float> (2.0f, 16.0f, 152.0f, 5.0f));
    EXPECT_TRUE (meter().mHorizontal);
    EXPECT_TRUE (meter().isCallingVBlankCallback());

    // Input gain runs from -60 to +12 dB: the meter spans -72 to 0 dB.
    setPeaks (0.0f, 0.0f);
    meter().onVBlankCallback();
    EXPECT_EQ (ballistics.getNode(), mNode);
    EXPECT_EQ (ballistics.mFloor, -72.0f);
    EXPECT_EQ (ballistics.mCeiling, 0.0f);
    EXPECT_EQ (ballistics.mLeft.mFast, -72.0f);

    // Full scale on the left: the whole bar and the clip strip at its end.
    setPeaks (1.0f, 0.0f);
    meter().onVBlankCallback();
    EXPECT_FALSE (ballistics.mRepaintNeeded) << "the frame repainted and cleared the flag";
    auto image = paintKnob();
    EXPECT_EQ (image.getPixelAt (40, 11), Colors::PURPS_200);
    EXPECT_EQ (image.getPixelAt (150, 11), Colors::PURPS_200);
    EXPECT_EQ (image.getPixelAt (153, 11), Colors::RED_100);
    EXPECT_EQ (image.getPixelAt (151, 11), Colors::PURPS_200) << "the strip is two pixels wide";
    EXPECT_EQ (image.getPixelAt (40, 18), Colors::MONO_700) << "the right channel is silent: its strip of track";
    EXPECT_EQ (image.getPixelAt (40, 15), Colors::MONO_900) << "between the bars";
}

TEST_F (MeterAndVerticalSliderSkins, TheSlowBarShowsTranslucentlyBehindTheFastOneAndTheClipFades)
{
    bind (SliderHorizontalMeterLarge, QRVParameters::INPUT_GAIN_INDEX, 0.5f);
    showInWindow();
    meter().onVBlankCallback();
    auto& ballistics = meter().getBallistics();

    // -36 dB is half of the span: the fast bar ends at x = 2 + 76.
    ballistics.mLeft.mFast = ballistics.mLeft.mSlow = -36.0f;
    ballistics.mRight.mFast = ballistics.mRight.mSlow = -54.0f;
    auto image = paintKnob();
    EXPECT_EQ (image.getPixelAt (76, 11), Colors::PURPS_200);
    EXPECT_EQ (image.getPixelAt (80, 11), Colors::MONO_700) << "no translucent bar while slow and fast agree";
    EXPECT_EQ (image.getPixelAt (39, 18), Colors::PURPS_200);
    EXPECT_EQ (image.getPixelAt (42, 18), Colors::MONO_700);

    ballistics.mLeft.mSlow = -18.0f;
    image = paintKnob();
    const auto translucent = Colors::MONO_700.overlaidWith (Colors::PURPS_200.withAlpha ((juce::uint8) 0x99));
    EXPECT_LE (channelDistance (image.getPixelAt (100, 11), translucent), 2) << "the slow bar to 2 + 114";
    EXPECT_EQ (image.getPixelAt (120, 11), Colors::MONO_700);

    // A clip half faded: the strip at alpha 128.
    ballistics.mLeft.mClip = 0.5f;
    image = paintKnob();
    const auto halfRed = Colors::MONO_700.overlaidWith (Colors::RED_100.withAlpha ((juce::uint8) 128));
    EXPECT_LE (channelDistance (image.getPixelAt (153, 11), halfRed), 1);
}

TEST_F (MeterAndVerticalSliderSkins, TheVerticalMeterGrowsUpwardWithItsClipStripOnTop)
{
    bind (SliderVerticalMeterLarge, QRVParameters::OUTPUT_GAIN_INDEX, 0.5f);
    showInWindow();
    EXPECT_FALSE (meter().mHorizontal);
    setPeaks (1.0f, 0.0f);
    meter().onVBlankCallback();
    meter().getBallistics().mRight.mFast = -36.0f;

    const auto image = paintKnob();
    // Bars (9, 2, 5, 152) and (16, 2, 5, 152); the right one filled from y 2 + 76 down.
    EXPECT_EQ (image.getPixelAt (11, 3), Colors::RED_100);
    EXPECT_EQ (image.getPixelAt (11, 6), Colors::PURPS_200);
    EXPECT_EQ (image.getPixelAt (18, 100), Colors::PURPS_200);
    EXPECT_EQ (image.getPixelAt (18, 60), Colors::MONO_700);
    EXPECT_EQ (image.getPixelAt (15, 60), Colors::MONO_900);

    // A horizontal meter made higher than wide grows upward too.
    auto& horizontal = meter();
    horizontal.setSize (20, 100);
    EXPECT_FALSE (horizontal.mHorizontal);
}

TEST_F (MeterAndVerticalSliderSkins, AMeterWithoutSpanDrawsNothingAndAnUnboundOneWaits)
{
    mKnob.setKnobStyle (SliderHorizontalMeterLarge);
    showInWindow();
    setPeaks (1.0f, 1.0f);

    // Not bound yet: no node, nothing read, nothing drawn, no matter how many frames.
    for (int frame = 0; frame < 3; ++frame)
        meter().onVBlankCallback();
    EXPECT_EQ (meter().getBallistics().getNode(), nullptr);
    EXPECT_EQ (meter().getBallistics().mLeft.mClip, 0.0f);

    mKnob.connectToParameter (QRVParameters::MORPH_INDEX);
    meter().onVBlankCallback();
    EXPECT_EQ (meter().getBallistics().getNode(), mNode);
    // Morph's range 0..1 spans a single decibel below 0 dB.
    EXPECT_EQ (meter().getBallistics().mFloor, -1.0f);

    // No span (a range without width, or one running backwards): no rectangle at all.
    for (const auto floor : { 0.0f, 3.0f })
    {
        auto& ballistics = meter().getBallistics();
        ballistics.mFloor = floor;
        ballistics.mLeft.mFast = ballistics.mLeft.mSlow = 0.0f;
        ballistics.mLeft.mClip = 1.0f;
        juce::Image image (juce::Image::ARGB, meter().getWidth(), meter().getHeight(), true);
        juce::Graphics g (image);
        meter().paintEntireComponent (g, true);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << floor;
    }
}

TEST_F (MeterAndVerticalSliderSkins, AHiddenMeterRestsAtTheFloor)
{
    bind (SliderHorizontalMeterLarge, QRVParameters::INPUT_GAIN_INDEX, 0.5f);
    showInWindow();
    setPeaks (1.0f, 1.0f);
    meter().onVBlankCallback();
    ASSERT_EQ (meter().getBallistics().mLeft.mFast, 0.0f);

    mKnob.setVisible (false);
    meter().onVBlankCallback();
    const auto& ballistics = meter().getBallistics();
    EXPECT_EQ (ballistics.mLeft.mFast, -72.0f);
    EXPECT_EQ (ballistics.mRight.mSlow, -72.0f);
    EXPECT_EQ (ballistics.mLeft.mClip, 0.0f);
    EXPECT_EQ (ballistics.mLeft.mClipTime, 1.0f);
    EXPECT_TRUE (ballistics.mRepaintNeeded);
}

TEST_F (MeterAndVerticalSliderSkins, EverySkinPaintsAtNoSizeOneAndItsOwn)
{
    for (const auto& c : geometryCases)
    {
        SCOPED_TRACE ((int) c.style);
        bind (c.style, QRVParameters::INPUT_GAIN_INDEX, 0.7f);
        const auto ownSize = mKnob.getLocalBounds();

        for (const auto size : { juce::Rectangle<int>(), juce::Rectangle<int> (1, 1), ownSize })
        {
            juce::Image image (juce::Image::ARGB, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()), true);
            juce::Graphics g (image);
            g.reduceClipRegion (size);
            for (auto* child : mKnob.getSkin()->getChildren())
            {
                child->setBounds (size);
                child->paintEntireComponent (g, true);
            }
        }
        mKnob.getSkin()->setBounds ({});
        mKnob.getSkin()->setBounds (ownSize);
    }
}

TEST_F (MeterAndVerticalSliderSkins, PicturesOfTheMetersWithClipStrips)
{
    struct Shot { QRVParameterKnobStyle style; const char* name; };
    for (const auto& shot : { Shot { SliderHorizontalMeterLarge, "meter_horizontal" }, Shot { SliderVerticalMeterLarge, "meter_vertical" } })
    {
        bind (shot.style, QRVParameters::OUTPUT_GAIN_INDEX, 0.7f);
        showInWindow();

        // A left channel that clipped a few frames ago and now plays at about -10 dB, a right one
        // falling from -20 dB (its slow reading above the fast one).
        setPeaks (1.0f, 0.1f);
        meter().onVBlankCallback();
        setPeaks (0.3f, 0.1f);
        for (int frame = 0; frame < 12; ++frame)
            meter().getBallistics().updateLevels (1.0f / 60.0f);
        setPeaks (0.3f, 0.0f);
        for (int frame = 0; frame < 12; ++frame)
            meter().getBallistics().updateLevels (1.0f / 60.0f);

        const auto& ballistics = meter().getBallistics();
        EXPECT_GT (ballistics.mLeft.mClip, 0.5f);
        EXPECT_GT (ballistics.mRight.mSlow, ballistics.mRight.mFast);

        juce::Image picture (juce::Image::ARGB, mKnob.getWidth() * 3, mKnob.getHeight() * 3, true);
        {
            juce::Graphics g (picture);
            g.fillAll (Colors::MONO_900);
            g.addTransform (juce::AffineTransform::scale (3.0f));
            mKnob.paintEntireComponent (g, true);
        }
        EXPECT_TRUE (QRVScreenshots::save (picture, shot.name).existsAsFile());
        mWindow.reset();
    }
}
}
}
