#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "ui/widgets/drawing/QRVNewShadows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The soft shadow of another component, its target, drawn by a component of its own that sits
    directly behind the target in the target's parent, a margin larger on every side: the shadow
    may spread beyond the target without the target reserving room for it.

    It follows the target's bounds, transform, parent and visibility, and lets every click pass
    through. It paints nothing until it is enabled. The outline is the target's rectangle, or a
    path the owner gives (in the target's coordinates); the layers are a preset mode of
    QRVNewShadows, rendered once and re-rendered only for a new mode, path or size.

    Message thread.
*/
class QRVComponentShadow : public juce::Component,
                           public juce::ComponentListener,
                           protected QRVProcessorAccess
{
public:
    explicit QRVComponentShadow (QRVProcessorInterface* processorInterface);
    ~QRVComponentShadow() override;

    /** Follows `target` from now on (one target at a time) and takes up its present bounds,
        parent and visibility. The same target again does nothing. */
    void attachToComponent (juce::Component* target);
    juce::Component* getTarget() const noexcept { return mTarget; }

    /** Switches painting on or off; with `hideWhenTargetDisabled`, nothing is painted while the
        target or one of its parents is disabled. */
    void setShadowEnabled (bool enabled, bool hideWhenTargetDisabled = false)
    {
        if (enabled == mEnabled && hideWhenTargetDisabled == mHideWhenTargetDisabled)
            return;

        mEnabled = enabled;
        mHideWhenTargetDisabled = hideWhenTargetDisabled;
        repaint();
    }

    bool isShadowEnabled() const noexcept { return mEnabled; }

    void setMode (QRVNewShadowsMode mode)
    {
        if (mode == mMode)
            return;

        mMode = mode;
        repaint();
    }

    QRVNewShadowsMode getMode() const noexcept { return mMode; }

    /** Casts the shadow from this outline, in the target's coordinates, instead of the target's
        rectangle. A different path is rendered at the next paint; owners call it from `resized`,
        which repaints anyway. */
    void setShadowPath (const juce::Path& path)
    {
        // The first path replaces the target's rectangle even when it equals the empty default.
        if (path == mCustomPath && mUseCustomPath)
            return;

        mUseCustomPath = true;
        mCustomPath = path;
        mRenderer->invalidateCache();
    }

    /** How far the shadow reaches beyond the target on every side. */
    int getMargin() const noexcept { return mMargin; }

    /** The renderer, with its cache. */
    const QRVNewShadows& getRenderer() const noexcept { return *mRenderer; }

    void paint (juce::Graphics& g) override;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentParentHierarchyChanged (juce::Component& component) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentEnablementChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;

private:
    void _detach();

    juce::Component* mTarget = nullptr;
    std::unique_ptr<QRVNewShadows> mRenderer;
    juce::Path mCustomPath;
    bool mUseCustomPath = false;
    bool mEnabled = false;
    bool mHideWhenTargetDisabled = false;
    int mMargin = 20;
    QRVNewShadowsMode mMode = QRVNewShadowsMode_10;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVComponentShadow)
};
