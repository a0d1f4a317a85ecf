#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/messaging/QRVMessageListener.h"
#include "ui/lookandfeel/QRVLookAndFeel.h"
#include "ui/shell/QRVMenuOutsideClickWatch.h"
#include "ui/shell/QRVPointerLeaveWatch.h"
#include "ui/shell/QRVTooltipWindow.h"

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

/** The framework's plug-in editor: the window content of one instance, the ancestor of every view
    and the container that carries their drags.

    Aims:
    - The content is laid out once on a base size and scaled as a whole; the scale is the
      machine-wide "EDITOR_SCALE_FACTOR" (editor width / base width), so every instance and every
      later opening starts where the last resize left it. A stored factor is read within 0.5..2.0;
      on first use, and when the window would not fit its screen, the factor snaps to the largest
      defined factor near the wanted one that fits.
    - It hosts the tooltip window (following "TOOLTIP_STATE"), shares one look-and-feel with every
      other open editor of the process, paints through OpenGL while "ENABLE_OPEN_GL" is on and the
      editor is in a window, reports drags on the bus and can save a picture of itself.

    Views find it by walking up their parents (QRVComponent::getBoundsRelativeToEditor). A
    product editor sets its content and then calls setBaseSize. Message thread only. */
class QRVEditorBase : public juce::AudioProcessorEditor,
                      protected QRVProcessorAccess,
                      public juce::DragAndDropContainer,
                      public QRVMessageListener
{
public:
    /** The editor of `processor`, whose locator is `processorInterface`. Re-reads the machine-wide
        settings file, so changes made by other instances or processes are seen. */
    QRVEditorBase (juce::AudioProcessor& processor, QRVProcessorInterface* processorInterface);
    /** Lets go of a press the editor's window still holds, tells the instance's issue queue that
        its editor went, and releases OpenGL, the tooltip window and the shared look-and-feel, in
        that order. */
    ~QRVEditorBase() override;

    /** The content's scale: the stored factor within the defined range (first use stores the
        factor that fits the screen near 1.0). */
    double getScaleFactor() const;

    /** Applies "ENABLE_OPEN_GL": an OpenGL context is attached while the editor is in a window and
        the setting is on, else detached. */
    void checkRenderEngine();

    /** Shrinks the editor to the nearest defined factor that fits when it does not fit its
        display's user area (99 % of its width, 95 % of its height), at the host's scale. */
    void ensureAcceptableDimensionsForScreen();

    /** The host's scale (JUCE's wrappers hand it over), by which the editor shows on top of its
        own factor; the editor then shrinks where the two would not fit its display. */
    void setScaleFactor (float newScale) override;

    /** What shows a file in the desktop's file manager after a screenshot; the platform's file
        manager by default. */
    void setFileRevealer (std::function<void (const juce::File&)> revealer);

    /** Whether an OpenGL context paints the editor now (for tests and the settings). */
    bool isOpenGLAttached() const noexcept;
    QRVTooltipWindow& getTooltipWindow() noexcept { return mTooltipWindow; }

    //==============================================================================
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    /** Stores width / base width as the scale factor; a size outside the window's limits is not
        stored. */
    void resized() override;

    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;

    void messageReceived (const QRVMessage* message) override;

    //==============================================================================
    inline static const juce::String tooltipStateChangedMessage { "TOOLTIP_STATE_CHANGED" };
    inline static const juce::String presetLoadFinishedMessage { "PRESET_LOAD_FINISHED" };
    inline static const juce::String scaleFactorChangedMessage { "EDITOR_SCALE_FACTOR_CHANGED" };
    inline static const juce::String openGLChangedMessage { "ENABLE_OPEN_GL_CHANGED" };
    inline static const juce::String takeScreenshotMessage { "TAKE_UI_SCREENSHOT" };
    inline static const juce::String dragStartedMessage { "GLOBAL_DRAG_STARTED" };
    inline static const juce::String dragFinishedMessage { "GLOBAL_DRAG_FINISHED" };

    /** The delay before a tooltip shows. */
    static constexpr int tooltipDelayMs = 750;
    /** The cache of component images while OpenGL paints. */
    static constexpr size_t openGLImageCacheBytes = 64 * 1024 * 1024;
    /** The pixel scale of a screenshot. */
    static constexpr float screenshotScale = 2.0f;

protected:
    /** Sets the unscaled content size, the window's limits (the smallest to the largest defined
        factor times it, fixed aspect ratio), sizes the editor to the stored factor and makes sure
        it fits its screen. */
    void setBaseSize (int width, int height);

    int getBaseWidth() const noexcept { return mBaseWidth; }
    int getBaseHeight() const noexcept { return mBaseHeight; }

private:
    /** Hands JUCE the release of a button that holds a view of this editor, or a view that has
        gone, through the window the editor stands in (none without one). */
    void _letGoOfHeldPointer();
    /** The defined factor nearest to `wanted` that fits the editor's display (the smaller one on
        a tie); any defined factor fits when no display is known; 0.5 when none fits. */
    double _snapToDefinedScaleFactorForDisplay (double wanted) const;
    /** The display that holds the editor's centre, else the one whose centre is nearest; null
        when the desktop knows none. */
    const juce::Displays::Display* _findEditorDisplay() const;
    bool _fitsDisplay (double factor, const juce::Displays::Display& display) const;
    /** How much larger than its own size the editor shows: the host's scale, and any transform
        of the components around it. */
    double _scaleOnScreen() const;
    /** The editor at the base size times the stored factor, rounded, at its present position. */
    void _resizeToScaleFactor();
    void _storeScaleFactorOfSize();

    void _verifyTooltipState();
    void _takeScreenshot();
    void _postMessage (const juce::String& name);
    bool _getFlag (const juce::Identifier& key) const;

    int mBaseWidth = 0;
    int mBaseHeight = 0;
    /** While set, resizes do not reach the stored factor (the limits constrain a size that is not
        the user's). */
    bool mHoldsScaleFactor = false;

    juce::SharedResourcePointer<QRVLookAndFeel> mLookAndFeel;
    QRVTooltipWindow mTooltipWindow { this, tooltipDelayMs };
    /** Hover looks and tooltips end when the pointer leaves, also where the window misses it. */
    QRVPointerLeaveWatch mPointerLeaveWatch { *this };
    /** Menus end on a click on the host's window too. */
    QRVMenuOutsideClickWatch mMenuOutsideClickWatch;
    juce::DropShadower mTooltipShadower;
    juce::OpenGLContext mOpenGLContext;

    std::function<void (const juce::File&)> mFileRevealer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVEditorBase)
};
