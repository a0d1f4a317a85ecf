/*
 * Builds the complete skin for a knob style: createSkin picks a builder, which creates the layers
 * for the knob, writes their geometry and colours, and moves them into a layer group. Rotary skins
 * consist of a body and modulation rings; slider skins of a track, a thumb and one or two layers
 * of modulation lines. The layers of a skin take their rectangles or centre from the same
 * settings, which keeps them aligned. The numbers are pixels in the layers' own coordinates and
 * are passed by position, so their order in the settings structs matters.
 */
#include "ui/widgets/skins/QRVKnobStyleFactory.h"

#include "BinaryData.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/drawing/QRVSvg.h"
#include "ui/widgets/skins/QRVParameterKnob.h"
#include "ui/widgets/skins/QRVRotaryDarkSteelMiniKnob.h"
#include "ui/widgets/skins/QRVRotaryDarkSteelMiniKnobLayerGroup.h"
#include "ui/widgets/skins/QRVRotaryGearKnob.h"
#include "ui/widgets/skins/QRVRotaryGearKnobLayerGroup.h"
#include "ui/widgets/skins/QRVRotaryLightSteelMiniKnob.h"
#include "ui/widgets/skins/QRVRotaryLightSteelMiniKnobLayerGroup.h"
#include "ui/widgets/skins/QRVSliderHorizontalDryWetLayerGroup.h"
#include "ui/widgets/skins/QRVSliderHorizontalDryWetThumb.h"
#include "ui/widgets/skins/QRVSliderHorizontalDryWetTrack.h"
#include "ui/widgets/skins/QRVSliderHorizontalLargeLayerGroup.h"
#include "ui/widgets/skins/QRVSliderHorizontalLargeThumb.h"
#include "ui/widgets/skins/QRVSliderHorizontalLargeTrack.h"
#include "ui/widgets/skins/QRVSliderHorizontalMeterLargeLayerGroup.h"
#include "ui/widgets/skins/QRVSliderHorizontalMeterLargeThumb.h"
#include "ui/widgets/skins/QRVSliderHorizontalMeterLargeTrack.h"
#include "ui/widgets/skins/QRVSliderHorizontalSmallLayerGroup.h"
#include "ui/widgets/skins/QRVSliderHorizontalSmallThumb.h"
#include "ui/widgets/skins/QRVSliderHorizontalSmallTrack.h"
#include "ui/widgets/skins/QRVSliderHorizontalTinyLayerGroup.h"
#include "ui/widgets/skins/QRVSliderHorizontalTinyThumb.h"
#include "ui/widgets/skins/QRVSliderHorizontalTinyTrack.h"
#include "ui/widgets/skins/QRVSliderVerticalMeterLargeLayerGroup.h"
#include "ui/widgets/skins/QRVSliderVerticalMeterLargeThumb.h"
#include "ui/widgets/skins/QRVSliderVerticalMeterLargeTrack.h"
#include "ui/widgets/skins/QRVSliderVerticalMiniLayerGroup.h"
#include "ui/widgets/skins/QRVSliderVerticalMiniThumb.h"
#include "ui/widgets/skins/QRVSliderVerticalMiniTrack.h"
#include "ui/widgets/skins/QRVSliderVerticalSmallLayerGroup.h"
#include "ui/widgets/skins/QRVSliderVerticalSmallThumb.h"
#include "ui/widgets/skins/QRVSliderVerticalSmallTrack.h"

using namespace QRVInterfaceDefines;

namespace
{
    // The colour is ARGB, so its top byte sets the strength: 0x73 is about 45 percent opaque, 0xA6
    // about 65 and 0xD9 about 85.
    QRVStackShadow outerShadow (juce::uint32 colour, int x, int y, int radius)
    {
        QRVStackShadow layer;
        layer.mColour = juce::Colour (colour);
        layer.mOffsetX = x;
        layer.mOffsetY = y;
        layer.mRadius = radius;
        return layer;
    }

    //==============================================================================
    /** The settings of a rotary skin's rings. */
    struct RingSettings
    {
        juce::Point<float> centre;
        // Filled by position from brace lists; five floats in a row mean that a swapped pair still
        // compiles.
        float thickness, gap, indicatorWidth, innerDiameter, rangeLineRadius;
    };

    // The constructor takes only the knob and the settings default to zero, so the rings have no
    // usable geometry until these assignments are done.
    std::unique_ptr<QRVRotaryModulationRings> makeRings (QRVParameterKnob* knob, const RingSettings& settings)
    {
        auto rings = std::make_unique<QRVRotaryModulationRings> (knob);
        rings->mCentre = settings.centre;
        rings->mRingThickness = settings.thickness;
        rings->mRingGap = settings.gap;
        rings->mIndicatorWidth = settings.indicatorWidth;
        rings->mInnerDiameter = settings.innerDiameter;
        rings->mRangeLineRadius = settings.rangeLineRadius;
        return rings;
    }

    /** The gear's outline from its SVG, stretched over the 32-pixel square about the centre. */
    juce::Path gearOutline (juce::Point<float> centre)
    {
        QRVSvg svg;
        svg.setData (BinaryData::Small_Knob_Gear_svg, (size_t) BinaryData::Small_Knob_Gear_svgSize);
        auto* drawable = svg.getDrawable();
        // Without a drawable the gear gets an empty outline instead of a crash.
        if (drawable == nullptr)
            return {};

        auto outline = drawable->getOutlineAsPath();
        const auto bounds = outline.getBounds();
        // An outline without area has no size to scale from and is returned as it is.
        if (bounds.isEmpty())
            return outline;

        // stretchToFit scales both axes independently, so the outline fills the square even if the
        // SVG is not square. For the centre (55, 42) the square runs from (39, 26) to (71, 58).
        outline.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                    .getTransformToFit (bounds, { centre.x - 16.0f, centre.y - 16.0f, 32.0f, 32.0f }));
        return outline;
    }

    std::unique_ptr<QRVKnobLayerGroupBase> makeGear (QRVParameterKnob* knob)
    {
        // Shared by body, outline and rings, which must stay concentric; move the knob by changing
        // it here alone.
        const juce::Point<float> centre { 55.0f, 42.0f };
        auto body = std::make_unique<QRVRotaryGearKnob> (knob);
        body->mCentre = centre;
        body->mGearOutline = gearOutline (centre);
        body->mBodyShadow.addLayer (outerShadow (0x73000000, 1, 4, 8));
        body->mGearShadow.addLayer (outerShadow (0xD9000000, 2, 2, 6));

        // After the centre come thickness 3, gap 1, indicator width 2, inner diameter 42 and range
        // line radius 27.
        return std::make_unique<QRVRotaryGearKnobLayerGroup> (std::move (body), makeRings (knob, { centre, 3.0f, 1.0f, 2.0f, 42.0f, 27.0f }));
    }

    // Body must offer the centre, diameter and three shadows written below, and Group must be
    // constructible from the body and the rings, in that order. A type that lacks one fails to
    // compile.
    template <typename Body, typename Group>
    std::unique_ptr<QRVKnobLayerGroupBase> makeMini (QRVParameterKnob* knob)
    {
        const juce::Point<float> centre { 23.0f, 23.0f };
        auto body = std::make_unique<Body> (knob);
        body->mCentre = centre;
        body->mDiameter = 30.0f;
        body->mOuterShadowA.addLayer (outerShadow (0x73000000, 3, 5, 5));
        body->mOuterShadowB.addLayer (outerShadow (0x73000000, 4, 6, 9));
        body->mCapShadow.addLayer (outerShadow (0xA6000000, 2, 2, 6));

        // The rings' inner diameter of 32 is the body's 30 plus 1 pixel on either side. The gap is
        // 0 here.
        return std::make_unique<Group> (std::move (body), makeRings (knob, { centre, 2.5f, 0.0f, 1.5f, 32.0f, 20.0f }));
    }

    //==============================================================================
    /** The settings of a horizontal skin's track, thumb and lines. */
    struct SliderSettings
    {
        juce::Rectangle<float> track;
        float modulationThickness, modulationCornerSize, trackCornerSize;
        // The first flag decides clipping and outline, the second the height at which horizontal
        // bars lie. The horizontal skins below set them to opposite values: bars inside and
        // centred, or outside and above.
        bool modulationOutsideTrack, centreModulationInTrack;
        juce::Colour valueBarColour;
    };

    // Both overloads end here, so a new setting of the lines layer has to be written in this one
    // place. Horizontal callers leave the last argument out.
    std::unique_ptr<QRVSliderModulationLines> makeLines (QRVParameterKnob* knob, const SliderSettings& settings, bool isVertical = false)
    {
        auto lines = std::make_unique<QRVSliderModulationLines> (knob);
        lines->mTrackBounds = settings.track;
        lines->mModulationThickness = settings.modulationThickness;
        lines->mModulationCornerSize = settings.modulationCornerSize;
        lines->mTrackCornerSize = settings.trackCornerSize;
        lines->mModulationOutsideTrack = settings.modulationOutsideTrack;
        lines->mIsVertical = isVertical;
        lines->mCentreModulationInTrack = settings.centreModulationInTrack;
        lines->mRoundedValueBar = true;
        lines->mValueBarColour = settings.valueBarColour;
        return lines;
    }

    // Track, lines and thumb get the same rectangle, so that a given value falls on the same pixel
    // in all three. Group's constructor must take them in the order track, lines, thumb.
    template <typename Track, typename Thumb, typename Group>
    std::unique_ptr<QRVKnobLayerGroupBase> makeHorizontal (QRVParameterKnob* knob, const SliderSettings& settings)
    {
        auto track = std::make_unique<Track> (knob);
        track->mTrackBounds = settings.track;
        auto thumb = std::make_unique<Thumb> (knob);
        thumb->mTrackBounds = settings.track;
        return std::make_unique<Group> (std::move (track), makeLines (knob, settings), std::move (thumb));
    }
}

namespace
{
    /** The settings of a vertical or meter skin's lines layer. */
    struct LinesSettings
    {
        juce::Rectangle<float> track;
        float modulationThickness, modulationCornerSize, trackCornerSize;
        // SliderSettings has the same member types in the same order, but its second flag means
        // something else. Callers therefore name the struct; a bare brace list would fit both
        // makeLines overloads.
        bool modulationOutsideTrack, isVertical;
        juce::Colour valueBarColour;
    };

    std::unique_ptr<QRVSliderModulationLines> makeLines (QRVParameterKnob* knob, const LinesSettings& settings)
    {
        // The fixed true centres the bars of a horizontal meter on their rectangle; vertical lines
        // ignore it.
        return makeLines (knob, SliderSettings { settings.track, settings.modulationThickness, settings.modulationCornerSize,
                                                 settings.trackCornerSize, settings.modulationOutsideTrack, true,
                                                 settings.valueBarColour }, settings.isVertical);
    }

    template <typename Track, typename Thumb, typename Group>
    std::unique_ptr<QRVKnobLayerGroupBase> makeVertical (QRVParameterKnob* knob, juce::Rectangle<float> trackBounds)
    {
        auto track = std::make_unique<Track> (knob);
        track->mTrackBounds = trackBounds;
        auto thumb = std::make_unique<Thumb> (knob);
        thumb->mTrackBounds = trackBounds;
        // Bars 2 pixels thick with corners of 1, so their ends are fully round, drawn outside the
        // track to its right.
        return std::make_unique<Group> (std::move (track), makeLines (knob, LinesSettings { trackBounds, 2.0f, 1.0f, 2.0f, true, true, Colors::MONO_300 }),
                                        std::move (thumb));
    }

    /** Where a meter skin's parts lie; its lines' value bar is invisible (the meter shows the level). */
    struct MeterSettings
    {
        // linesA and linesB are the rectangles of two separate lines layers, one on either side of
        // the meter.
        juce::Rectangle<float> track, leftBar, rightBar, thumb, linesA, linesB;
        // cornerSize rounds both the modulation bars and the rectangle they are clipped to.
        float modulationThickness, cornerSize;
        bool isVertical;
    };

    template <typename Track, typename Thumb, typename Group>
    std::unique_ptr<QRVKnobLayerGroupBase> makeMeter (QRVParameterKnob* knob, const MeterSettings& settings)
    {
        auto track = std::make_unique<Track> (knob);
        track->mTrackBounds = settings.track;
        // The track and its meter each hold a copy of the bar rectangles; both must be set alike.
        track->mLeftBar = track->mMeter.mLeftBar = settings.leftBar;
        track->mRightBar = track->mMeter.mRightBar = settings.rightBar;
        auto thumb = std::make_unique<Thumb> (knob);
        // The thumb has a rectangle of its own that reaches beyond the track: 26 pixels across
        // against 12 in both meter skins.
        thumb->mTrackBounds = settings.thumb;

        // The lines layer paints its value bar whenever the knob is bound, so full transparency is
        // what keeps it from showing.
        const auto invisible = Colors::MONO_800.withAlpha ((juce::uint8) 0);
        const auto lines = [&] (juce::Rectangle<float> bounds) {
            // isVertical serves twice: vertical meters draw their bars outside the lines
            // rectangle, horizontal ones inside it.
            return makeLines (knob, LinesSettings { bounds, settings.modulationThickness, settings.cornerSize, settings.cornerSize,
                                                    settings.isVertical, settings.isVertical, invisible });
        };
        // Unlike the other sliders, the group takes both lines layers first, then track and thumb.
        return std::make_unique<Group> (lines (settings.linesA), lines (settings.linesB), std::move (track), std::move (thumb));
    }
}

// The caller owns the skin. The layers keep the raw knob pointer and read it at construction and
// while painting, so it must not be null and must stay valid as long as the skin paints.
std::unique_ptr<QRVKnobLayerGroupBase> QRVKnobStyleFactory::createSkin (QRVParameterKnobStyle style, QRVParameterKnob* knob)
{
    switch (style)
    {
        case RotaryGear:
            return makeGear (knob);
        case RotaryLightSteelMini:
            return makeMini<QRVRotaryLightSteelMiniKnob, QRVRotaryLightSteelMiniKnobLayerGroup> (knob);
        case RotaryDarkSteelMini:
            return makeMini<QRVRotaryDarkSteelMiniKnob, QRVRotaryDarkSteelMiniKnobLayerGroup> (knob);
        // The corner size of 1.875 is half the thickness of 3.75, which gives round ends. The
        // centred bar covers y 6.625 to 10.375 within the track's 4 to 13.
        case SliderHorizontalSmall:
            return makeHorizontal<QRVSliderHorizontalSmallTrack, QRVSliderHorizontalSmallThumb, QRVSliderHorizontalSmallLayerGroup> (
                knob, { { 9.0f, 4.0f, 97.0f, 9.0f }, 3.75f, 1.875f, 4.0f, false, true, Colors::MONO_900 });
        case SliderHorizontalLarge:
            return makeHorizontal<QRVSliderHorizontalLargeTrack, QRVSliderHorizontalLargeThumb, QRVSliderHorizontalLargeLayerGroup> (
                knob, { { 6.0f, 5.0f, 177.0f, 15.0f }, 4.0f, 2.0f, 4.0f, false, true, Colors::MONO_900 });
        // The bar lies above the track, at y 5 - 3 - 2 = 0, so this track cannot move up without
        // losing part of it at the layer's top edge.
        case SliderHorizontalTiny:
            return makeHorizontal<QRVSliderHorizontalTinyTrack, QRVSliderHorizontalTinyThumb, QRVSliderHorizontalTinyLayerGroup> (
                knob, { { 0.0f, 5.0f, 93.0f, 5.0f }, 3.0f, 1.5f, 2.5f, true, false, Colors::MONO_300 });
        // The same arithmetic puts the bar at y 2 to 5, above the track's top at 7.
        case SliderHorizontalDryWet:
            return makeHorizontal<QRVSliderHorizontalDryWetTrack, QRVSliderHorizontalDryWetThumb, QRVSliderHorizontalDryWetLayerGroup> (
                knob, { { 26.0f, 7.0f, 187.0f, 5.0f }, 3.0f, 1.5f, 3.0f, true, false, Colors::MONO_300 });
        // The modulation bar lies at x 15 + 4 + 2 = 21 to 23, so the layer must be at least 23
        // wide to show it.
        case SliderVerticalSmall:
            return makeVertical<QRVSliderVerticalSmallTrack, QRVSliderVerticalSmallThumb, QRVSliderVerticalSmallLayerGroup> (
                knob, { 15.0f, 0.0f, 4.0f, 70.0f });
        // Here the bar lies at x 26 to 28, right of a track that ends at 24.
        case SliderVerticalMini:
            return makeVertical<QRVSliderVerticalMiniTrack, QRVSliderVerticalMiniThumb, QRVSliderVerticalMiniLayerGroup> (
                knob, { 16.0f, 8.0f, 8.0f, 36.0f });
        // The two meter bars cover y 9 to 14 and 16 to 21, with 2 pixels between them. The lines
        // fill y 4 to 7 and 23 to 26, which leaves 2 pixels to the track on both sides.
        case SliderHorizontalMeterLarge:
            return makeMeter<QRVSliderHorizontalMeterLargeTrack, QRVSliderHorizontalMeterLargeThumb, QRVSliderHorizontalMeterLargeLayerGroup> (
                knob, { { 2.0f, 9.0f, 152.0f, 12.0f }, { 2.0f, 9.0f, 152.0f, 5.0f }, { 2.0f, 16.0f, 152.0f, 5.0f },
                        { 2.0f, 2.0f, 152.0f, 26.0f }, { 2.0f, 4.0f, 152.0f, 3.0f }, { 2.0f, 23.0f, 152.0f, 3.0f }, 3.0f, 1.5f, false });
        // The lines' x values look uneven because the bars are drawn 2 pixels right of their
        // rectangles: 0 + 3 + 2 = 5 and 18 + 3 + 2 = 23. The bars at 5 to 7 and 23 to 25 thus
        // flank the track, 9 to 21, at equal distance.
        case SliderVerticalMeterLarge:
            return makeMeter<QRVSliderVerticalMeterLargeTrack, QRVSliderVerticalMeterLargeThumb, QRVSliderVerticalMeterLargeLayerGroup> (
                knob, { { 9.0f, 2.0f, 12.0f, 152.0f }, { 9.0f, 2.0f, 5.0f, 152.0f }, { 16.0f, 2.0f, 5.0f, 152.0f },
                        { 2.0f, 2.0f, 26.0f, 152.0f }, { 0.0f, 2.0f, 3.0f, 152.0f }, { 18.0f, 2.0f, 3.0f, 152.0f }, 2.0f, 1.0f, true });
        // A style without a builder yields null, which the caller has to expect.
        default:
            return nullptr;
    }
}
