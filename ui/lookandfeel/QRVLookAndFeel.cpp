/*
 * Draws JUCE's stock widgets in the house colours and sizes popup-menu rows and tooltips. JUCE
 * drives it: for a menu it asks getIdealPopupMenuItemSize for the row sizes before it paints the
 * plate, rows and section headers, and for a tooltip it asks getTooltipBounds before drawTooltip.
 * Both tooltip steps lay the text out through layoutTooltipText, so box and text agree. The
 * colours set in the constructor reach JUCE's own drawing and the scroll bar, while the rest of
 * the drawing here names its colours directly. Apart from drawing, the object keeps a list of
 * editor locators, the last of which is the current one.
 */
#include "ui/lookandfeel/QRVLookAndFeel.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

namespace Colors = QRVInterfaceDefines::Colors;
namespace Fonts = QRVInterfaceDefines::Fonts;

namespace
{
    // Shared by the menu plate and the pill behind a highlighted item, so a change here alters
    // both.
    constexpr float popupCornerSize = 8.0f;
    // Limits the text, not the box: getTooltipBounds adds its margins, so the widest tooltip is
    // 350 + 23 = 373 before it is fitted to the screen area.
    constexpr float tooltipMaximumWidth = 350.0f;
    constexpr float tooltipLineSpacing = 3.0f;
    constexpr int comboBoxItemHeight = 21;
    constexpr int sectionHeaderIndent = 28;

    /** A vertical two-colour gradient down the middle of a box, as menus and tooltips use. */
    juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom, int width, int height)
    {
        // Both ends share this x, which is what makes the gradient vertical; the half pixel lost
        // at odd widths does not change the colours.
        const auto x = (float) (width / 2);
        return { top, x, 0.0f, bottom, x, (float) height, false };
    }

    /** The box inset by half a pixel, so that a one-pixel outline lands on whole pixels. */
    juce::Rectangle<float> insetBox (int width, int height)
    {
        // A width of 100 gives edges at 0.5 and 99.5, and a one-pixel stroke on them covers 0 to 1
        // and 99 to 100. The jmax calls keep a component of zero size from producing a negative
        // width or height.
        return { 0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1) };
    }
}

QRVLookAndFeel::QRVLookAndFeel()
{
    juce::Typeface::clearTypefaceCache();

    // JUCE's own windows (the file browser that stands in for the desktop's save dialog, its
    // questions) draw with the stock widgets: they get the house colours instead of the stock
    // teal scheme. The house views set their own colours and do not read these.
    setColourScheme ({ Colors::MONO_900,     // window background
                       Colors::MONO_800,     // widget background
                       Colors::MONO_800,     // menu background
                       Colors::MONO_600,     // outline
                       Colors::MONO_100,     // text
                       Colors::PURPS_300,    // fill (buttons)
                       Colors::MONO_000,     // highlighted text
                       Colors::PURPS_400,    // highlighted fill (selected rows)
                       Colors::MONO_100 });  // menu text
    // The house text field is a light pill: its text is dark.
    setColour (juce::TextEditor::textColourId, Colors::MONO_900);
    setColour (juce::TextEditor::highlightColourId, Colors::PURPS_200.withAlpha (0.4f));
    setColour (juce::TextEditor::highlightedTextColourId, Colors::MONO_1000);

    // The single colours have to be set after setColourScheme, which writes the scheme's values
    // over the colour ids of the stock widgets, these among them.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::ScrollBar::thumbColourId, Colors::PURPS_200);
    setColour (juce::ScrollBar::backgroundColourId, Colors::MONO_000);
}

QRVLookAndFeel::~QRVLookAndFeel()
{
    auto& desktop = juce::Desktop::getInstance();
    // Comparing addresses leaves another look alone if one has been made the default since;
    // passing null sends JUCE back to its built-in default.
    if (&desktop.getDefaultLookAndFeel() == this)
        desktop.setDefaultLookAndFeel (nullptr);
}

void QRVLookAndFeel::addEditorLocator (QRVProcessorInterface* processorInterface)
{
    // Duplicates are kept on purpose of counting: a locator added twice has to be removed twice
    // before it is gone.
    mEditorLocators.add (processorInterface);
    mProcessorInterface = processorInterface;
}

void QRVLookAndFeel::removeEditorLocator (QRVProcessorInterface* processorInterface)
{
    // Two editors of one instance share a locator: one entry goes per closing editor.
    mEditorLocators.removeFirstMatchingValue (processorInterface);

    // With A, B, A in the list, closing an editor of A drops the first entry, leaves B, A and
    // keeps A current; closing another leaves B. A locator that is not in the list changes
    // nothing.
    mProcessorInterface = mEditorLocators.isEmpty() ? nullptr : mEditorLocators.getLast();
}

//==============================================================================
void QRVLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                                    bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver, bool)
{
    // For a vertical bar of the default width 6 this is a radius of 3, which makes the ends of
    // track and thumb half circles.
    const auto cornerSize = (float) width * 0.5f;

    juce::Path track;
    track.addRoundedRectangle ((float) x, (float) y, (float) width, (float) height, cornerSize);
    g.setColour (scrollBar.findColour (juce::ScrollBar::backgroundColourId));
    g.fillPath (track);

    // The thumb is clipped to the track so that it cannot stick out past the rounded ends. The
    // saved state has to be taken before the clip is reduced, because it restores the caller's
    // clip on return.
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (track);

    auto thumbColour = scrollBar.findColour (juce::ScrollBar::thumbColourId);
    if (isMouseOver)
        thumbColour = thumbColour.brighter (0.25f);

    // The thumb fills the bar across its short side; start and size run along the scrolling axis
    // and are already in the component's coordinates, so x or y is not added to them.
    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                           : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    g.setColour (thumbColour);
    g.fillRoundedRectangle (thumb.toFloat(), cornerSize);
}

int QRVLookAndFeel::getDefaultScrollbarWidth()
{
    return 6;
}

juce::Typeface::Ptr QRVLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto style = font.getTypefaceStyle();
    // The comparison is case-sensitive. Another family, or Inter in a style such as "Bold", falls
    // through to JUCE's own lookup.
    if (font.getTypefaceName() == "Inter" && (style == "SemiBold" || style == "Medium" || style == "Regular"))
        return Fonts::INTER_SEMIBOLD();

    return juce::LookAndFeel::getTypefaceForFont (font);
}

juce::Path QRVLookAndFeel::getTickShape (float height)
{
    juce::Path dot;
    // The size 10 is arbitrary, since the transform scales the circle to the height asked for and
    // keeps its proportions.
    dot.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
    dot.applyTransform (dot.getTransformToScaleToFit (0.0f, 0.0f, height, height, true));
    return dot;
}

//==============================================================================
void QRVLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (Colors::MONO_000);
    // Half the height as radius gives fully round ends: a field 24 high gets a radius of 12.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, (float) height * 0.5f);
}

// Left empty so that the stock rectangular outline is not drawn around the pill.
void QRVLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

juce::CaretComponent* QRVLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The caller takes ownership of the caret, as JUCE's text editor does.
    auto* caret = new juce::CaretComponent (keyFocusOwner);
    caret->setColour (juce::CaretComponent::caretColourId, Colors::MONO_300);
    return caret;
}

void QRVLookAndFeel::drawLasso (juce::Graphics& g, juce::Component& lassoComponent)
{
    const auto box = insetBox (lassoComponent.getWidth(), lassoComponent.getHeight());
    // 0x26 is 38 of 255, so the fill is about 15 percent opaque and what lies under the lasso
    // stays visible beneath the solid outline.
    g.setColour (Colors::RED_100.withAlpha ((juce::uint8) 0x26));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (Colors::RED_100);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
}

//==============================================================================
bool QRVLookAndFeel::popupsCanBeSeeThrough()
{
    return juce::Desktop::canUseSemiTransparentWindows();
}

void QRVLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // A menu is a window of its own. Where the desktop shows transparent windows its background
    // colour is transparent, the window is not opaque and the corners outside the rounded plate
    // stay clear. Elsewhere (X11 without a compositor) JUCE makes the window opaque and shows
    // whatever the corners hold: the plate is square there and covers every pixel.
    const auto plate = insetBox (width, height);
    const bool rounded = popupsCanBeSeeThrough();
    const auto corner = rounded ? popupCornerSize : 0.0f;

    // Both branches paint with this gradient: fillAll without a colour covers the whole clip
    // region with the current fill.
    g.setGradientFill (verticalGradient (Colors::MONO_500, Colors::MONO_700, width, height));
    if (rounded)
        g.fillRoundedRectangle (plate, corner);
    else
        g.fillAll();

    // Replaces the plate's gradient, so it has to come after the plate is filled.
    g.setGradientFill (verticalGradient (Colors::MONO_400, Colors::MONO_600, width, height));
    if (rounded)
        g.drawRoundedRectangle (plate, corner, 1.0f);
    else
        g.drawRect (0, 0, width, height, 1);
}

void QRVLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                        bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                        const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour*)
{
    // Traced for a row of 200 by 21 at x 0: the insets are 10 and 1, leaving 180 by 19 from x 10.
    // The further 5 pixels below move the left edge to 15, the icon slot takes 15 (19 / 1.3
    // rounded), and the label starts at 30, or at 37 when there is an icon.
    auto r = area.reduced (juce::roundToInt ((float) area.getWidth() * 0.05f), juce::roundToInt ((float) area.getHeight() * 0.05f));

    if (isSeparator)
    {
        const auto y = (float) (r.getY() + r.getHeight() / 2);
        QRVGraphicHelpers::drawHorizontalDividerLine (g, y, (float) r.getX(), (float) r.getRight(),
                                                      Colors::MONO_400.withAlpha (0.0f), Colors::MONO_400, 1.0f);
        return;
    }

    auto textColour = isActive ? Colors::MONO_100 : Colors::MONO_300;
    // A disabled item gets no pill under the pointer and keeps its dimmer text.
    const bool showsPill = isHighlighted && isActive;
    if (showsPill)
    {
        g.setColour (Colors::MONO_000);
        g.fillRoundedRectangle (r.toFloat(), popupCornerSize);
        textColour = Colors::MONO_400;
    }

    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // Caps the font at the row height divided by 1.3, the ratio getIdealPopupMenuItemSize uses
    // too. The shortcut text takes its size from this font; the label is built with INTERTEXT_SM
    // whatever the cap.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // The slot is taken from the row even when it stays empty, so the labels of ticked and
    // unticked items line up.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();
    if (icon != nullptr)
    {
        // onlyReduceInSize shrinks a large icon but leaves a small one at its own size. An icon
        // takes precedence over the tick: a ticked item with an icon shows no dot.
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        // The changed colour carries on to the arrow, the label and the shortcut, so a ticked item
        // is marked by its text as well as its dot. On the pill the colour stays as it is, because
        // MONO_000 would vanish against it.
        if (! showsPill)
            textColour = Colors::MONO_000;
        g.setColour (textColour);
        _drawPopupMenuTick (g, iconArea);
    }

    if (hasSubMenu)
    {
        g.setColour (textColour);
        // Has to run before the label is drawn: it cuts the arrow's width off the right of r, and
        // label and shortcut then end before the arrow.
        _drawPopupMenuSubMenuArrow (g, r);
    }

    r.removeFromRight (3);

    auto label = QRVGraphicHelpers::escapeMusicalNotes (text, Fonts::INTERTEXT_SM(), textColour);
    label.setJustification (juce::Justification::centredLeft);
    label.draw (g, r.toFloat());

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.setColour (textColour);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void QRVLookAndFeel::_drawPopupMenuTick (juce::Graphics& g, juce::Rectangle<float> iconArea)
{
    // For a slot of 15 by 19 this leaves 7 by 11, then 4.2 by 11 after a fifth is taken from each
    // side. The dot keeps its proportions and so comes out 4.2 across, in the colour the caller
    // has set.
    auto tickArea = iconArea.reduced (4.0f);
    tickArea = tickArea.reduced (tickArea.getWidth() / 5.0f, 0.0f);

    auto tick = getTickShape (1.0f);
    g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
}

void QRVLookAndFeel::_drawPopupMenuSubMenuArrow (juce::Graphics& g, juce::Rectangle<int>& textArea)
{
    // The chevron is half as wide as it is high. At an arrow height of 9.6 it takes 9 pixels from
    // textArea, and its tip lies 4.8 right of their left edge.
    const auto arrowHeight = 0.6f * getPopupMenuFont().getAscent();
    const auto x = (float) textArea.removeFromRight ((int) arrowHeight).getX();
    const auto midY = (float) (textArea.getY() + textArea.getHeight() / 2);

    juce::Path chevron;
    chevron.startNewSubPath (x, midY - arrowHeight * 0.5f);
    chevron.lineTo (x + arrowHeight * 0.5f, midY);
    chevron.lineTo (x, midY + arrowHeight * 0.5f);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void QRVLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    g.setFont (Fonts::INTERTEXT_BASE());
    g.setColour (Colors::MONO_000);
    // The prefix is matched here without regard to case, and "HEADER_Filters" shows "Filters". A
    // title without the prefix shows nothing, because fromFirstOccurrenceOf returns an empty
    // string when there is no match.
    g.drawFittedText (sectionName.fromFirstOccurrenceOf (sectionHeaderPrefix, false, true),
                      area.getX() + sectionHeaderIndent, area.getY(), area.getWidth() - sectionHeaderIndent, area.getHeight(),
                      juce::Justification::centredLeft, 1);
}

void QRVLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A standard height of 21 gives a separator of 2 pixels; with no standard height it is 10.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    // Only the exact, case-sensitive prefix sizes an item as a header.
    const bool isHeader = text.startsWith (sectionHeaderPrefix);
    const auto shown = isHeader ? text.fromFirstOccurrenceOf (sectionHeaderPrefix, false, false) : text;
    // With a font height of 16 an item is 24 high and a header 20. A text 80 wide then asks for 80
    // + 2 * 24 = 128, the extra being room for the insets, the icon slot and the arrow.
    idealHeight = (int) (font.getHeight() * (isHeader ? 1.25f : 1.5f));
    idealWidth = (int) std::ceil (font.getStringWidthFloat (shown)) + 2 * idealHeight;
}

juce::Font QRVLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Fonts::INTERTEXT_SM();
}

juce::PopupMenu::Options QRVLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    const auto width = (double) box.getWidth();
    // The list is at least a fifth wider than its box, 120 for a box of 100, and the selected item
    // is scrolled into view on opening.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth ((int) (width + 0.2 * width))
        .withMaximumNumColumns (1)
        .withStandardItemHeight (comboBoxItemHeight);
}

//==============================================================================
juce::TextLayout QRVLookAndFeel::layoutTooltipText (const juce::String& text) const
{
    juce::AttributedString attributed;
    attributed.setLineSpacing (tooltipLineSpacing);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, Fonts::INTERTEXT_SM(), Colors::MONO_100);

    juce::TextLayout layout;
    layout.createLayout (attributed, tooltipMaximumWidth);
    return layout;
}

juce::Rectangle<int> QRVLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPosition,
                                                       juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText);
    // The text is drawn from (12, 7), so 23 and 15 leave about 11 pixels at the right and 8 at the
    // bottom. Changing that origin in drawTooltip means changing these sums too.
    const auto w = (int) (layout.getWidth() + 23.0f);
    const auto h = (int) (layout.getHeight() + 15.0f);

    // Away from the pointer, towards the middle of the area.
    const auto x = screenPosition.x > parentArea.getCentreX() ? screenPosition.x - (w + 12) : screenPosition.x + 24;
    const auto y = screenPosition.y > parentArea.getCentreY() ? screenPosition.y - (h + 6) : screenPosition.y + 6;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void QRVLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto box = insetBox (width, height);
    g.setGradientFill (verticalGradient (Colors::MONO_600, Colors::MONO_700, width, height));
    g.fillRect (box);
    juce::Path outline;
    outline.addRectangle (box);
    g.setGradientFill (verticalGradient (Colors::MONO_400, Colors::MONO_600, width, height));
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    g.setColour (Colors::MONO_100);
    // The layout is justified to the top left, so the area's origin alone places the text; that
    // the area reaches past the box does not shift it.
    layoutTooltipText (text).draw (g, { 12.0f, 7.0f, (float) width, (float) height });
}

void QRVLookAndFeel::drawCornerResizer (juce::Graphics&, int, int, bool, bool)
{
}
