#pragma once

#include "core/messaging/QRVMessageListener.h"
#include "core/modulation/QRVModulationHighlightState.h"
#include "ui/widgets/bases/QRVValueTreeControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The modulation depth knob of a knob container: shows and edits the connection from one
    modulator M to the container's parameter P, its amount and, when the connection has a depth
    display, its depth range, as rings. It carries the connection's context menu and takes a
    dropped modulation source as depth modulation.

    The slider itself always rests at 0 and spans -2 to 2, so one drag can carry the amount (or the
    depth) across its whole range of -1 to 1 from anywhere; the edit is written to the node tree.

    Mouse gestures on Linux (Command is Ctrl there, so a left press with Ctrl opens the menu like
    the right button; Command-clicks are those with the Command flag, that is Ctrl as well, and are
    ignored only while the mod matrix is enabled):
    - right button, or left with Ctrl: the context menu;
    - Shift and Alt alone: toggles bipolar;
    - anything else: a drag; with a depth display Shift chooses the amount over the depth;
    - double-click alone zeroes amount and depth; with Alt alone removes the connection.

    Message thread only. */
class QRVModulationSlider : public juce::Slider,
                            public QRVValueTreeControlBase,
                            public juce::DragAndDropTarget,
                            public QRVMessageListener,
                            public QRVModulationHighlightState::Listener
{
public:
    QRVModulationSlider (QRVProcessorInterface* processorInterface, juce::Component* owner);
    ~QRVModulationSlider() override;

    /** The modulator whose colours the knob stands for now: M, or the connection's depth modulator
        while a depth display is on, Shift is up and M is not focused. */
    int getModIDForCurrentState() const;

    /** A ring around the bounds: the track from 210 to 510 degrees, the value arc (from twelve
        o'clock, or symmetric about it when bipolar) and a tick at the value. The two floats after
        the thickness do not affect the drawing. */
    static void _paintRing (juce::Graphics& g, juce::Rectangle<float> bounds, float value, float thickness, float, float,
                            bool isBipolar, const juce::Colour& trackColour, const juce::Colour& valueColour,
                            const juce::Colour& tickColour);

    //==============================================================================
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void modulatorsHighlightStateChanged() override;
    void updateFromValueTree (const juce::Identifier& property) override;

    //==============================================================================
    float mDragStartValue = 0.0f;
    float mDragStartDepth = 0.0f;
    float mDragStartAmount = 0.0f;
    int mModulatorIndex = -1;
    int mParameterIndex = -1;
    bool mIsDragging = false;
    bool mIsShowingMenu = false;
    bool mShiftDown = false;
    juce::Component* const mOwner;

private:
    QRVProcessorInterface* _processor() const noexcept { return QRVValueTreeControlBase::mProcessorInterface; }
    bool _hasDepthDisplay() const;
    juce::var _readModProperty (int type) const;
    void _writeModProperty (int type, const juce::var& value);
    void _unhighlight();
    void _showContextMenu (const juce::MouseEvent& event);
    juce::PopupMenu _buildContextMenu();
    void _runMenuChoice (int result);
    /** The modulation source's display name, or a fixed name when it does not exist. */
    juce::String _sourceName() const;
    void _paintSingleRing (juce::Graphics& g);
    void _paintDepthRings (juce::Graphics& g);

    std::unique_ptr<juce::Component> mMenuAnchor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVModulationSlider)
};
