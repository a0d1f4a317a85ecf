#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QRVProcessorInterface;

/** The house look of JUCE's own widgets: popup menus, combo-box lists, tooltips, scroll bars,
    text editors and their carets, lassos, and the (invisible) corner resizer.

    One object serves the whole process: the editor shell keeps it alive while any editor is open
    and installs it as JUCE's default, so every component without a look of its own draws here.
    Drawing depends only on the arguments and the constructor's colours. Message thread only. */
class QRVLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Clears JUCE's typeface cache, so that fonts looked up before now come back through
        getTypefaceForFont, and sets the menu, scroll-bar track and thumb colours. */
    QRVLookAndFeel();
    /** Stops being JUCE's default first, when it is, so nothing draws with a deleted look. */
    ~QRVLookAndFeel() override;

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;

    /** "Inter" in the styles "SemiBold", "Medium" and "Regular" is the embedded Inter SemiBold. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    /** A dot, not a check mark: a circle as high as asked. */
    juce::Path getTickShape (float height) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    void drawLasso (juce::Graphics&, juce::Component& lassoComponent) override;

    //==============================================================================
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    /** Whether the desktop shows what a popup window leaves unpainted as see-through (JUCE 7.0.5
        on X11: only with XRender and a compositing manager). Otherwise popups draw square,
        opaque plates. */
    static bool popupsCanBeSeeThrough();
    /** The item's own text colour is not used: items draw in the house colours. */
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    /** Shows what follows "HEADER_" in the section's title. */
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    //==============================================================================
    /** The tooltip text as drawn: left-aligned, wrapped by word at 350 units, 3 units between lines. */
    juce::TextLayout layoutTooltipText (const juce::String& text) const;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** Draws nothing: the editor's resize corner works without being seen. */
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    //==============================================================================
    /** An editor opens with this locator: it becomes mProcessorInterface. */
    void addEditorLocator (QRVProcessorInterface* processorInterface);
    /** An editor with this locator closes: mProcessorInterface becomes the locator of the most
        recently opened editor still open, or null, so it never names an instance that may be
        gone. */
    void removeEditorLocator (QRVProcessorInterface* processorInterface);

    /** The locator of the most recently opened editor still open; read by no drawing here, passed
        on by the dropdowns' look to the labels they make. Not owned. */
    QRVProcessorInterface* mProcessorInterface = nullptr;

    /** The prefix of popup-menu section titles. */
    inline static const juce::String sectionHeaderPrefix { "HEADER_" };

private:
    void _drawPopupMenuTick (juce::Graphics&, juce::Rectangle<float> iconArea);
    void _drawPopupMenuSubMenuArrow (juce::Graphics&, juce::Rectangle<int>& textArea);

    /** The locators of the open editors, oldest first. */
    juce::Array<QRVProcessorInterface*> mEditorLocators;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVLookAndFeel)
};
