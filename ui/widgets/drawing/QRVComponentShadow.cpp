#include "ui/widgets/drawing/QRVComponentShadow.h"

QRVComponentShadow::QRVComponentShadow (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface),
      mRenderer (std::make_unique<QRVNewShadows>())
{
    setInterceptsMouseClicks (false, false);
}

QRVComponentShadow::~QRVComponentShadow()
{
    _detach();
}

void QRVComponentShadow::attachToComponent (juce::Component* target)
{
    if (target == mTarget)
        return;

    _detach();
    mTarget = target;

    if (mTarget == nullptr)
        return;

    mTarget->addComponentListener (this);
    componentMovedOrResized (*mTarget, false, false);
    componentParentHierarchyChanged (*mTarget);
    componentVisibilityChanged (*mTarget);
}

void QRVComponentShadow::_detach()
{
    if (mTarget == nullptr)
        return;

    mTarget->removeComponentListener (this);
    mTarget = nullptr;

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

//==============================================================================
void QRVComponentShadow::paint (juce::Graphics& g)
{
    if (mTarget == nullptr || ! mEnabled)
        return;

    if (mHideWhenTargetDisabled && ! mTarget->isEnabled())
        return;

    mRenderer->setShadowMode (mMode);
    mRenderer->setPathOffset (mMargin, mMargin);

    const auto path = mUseCustomPath ? mCustomPath : [this] {
        juce::Path rectangle;
        rectangle.addRectangle (mTarget->getLocalBounds().toFloat());
        return rectangle;
    }();

    mRenderer->renderForPath (g, getLocalBounds(), path);
}

//==============================================================================
void QRVComponentShadow::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component != mTarget)
        return;

    const auto target = mTarget->getBounds();
    const juce::Rectangle<int> bounds { target.getX() - mMargin, target.getY() - mMargin,
                                        juce::jmax (0, target.getWidth() + 2 * mMargin),
                                        juce::jmax (0, target.getHeight() + 2 * mMargin) };

    // The target's rectangle is the outline unless a path was given: a new size is a new
    // outline, rendered anew rather than stretching the old image.
    if (! mUseCustomPath && (bounds.getWidth() != getWidth() || bounds.getHeight() != getHeight()))
        mRenderer->invalidateCache();

    setBounds (bounds);

    // Both share a parent, so the target's transform (applied in the parent's space) places the
    // shadow's margin-sized frame exactly around the transformed target.
    setTransform (mTarget->getTransform());
}

void QRVComponentShadow::componentParentHierarchyChanged (juce::Component& component)
{
    if (&component != mTarget)
        return;

    auto* parent = mTarget->getParentComponent();

    if (parent == nullptr)
    {
        // A target taken out of its parent leaves no shadow behind.
        if (auto* oldParent = getParentComponent())
            oldParent->removeChildComponent (this);

        return;
    }

    // Straight behind the target, looked for from the end, where a child just added lies:
    // toBehind searches the siblings from the start for both, so that adding the points of a
    // graph of thousands, each with its shadow, took time growing with the square of their number.
    if (getParentComponent() != parent && ! isAlwaysOnTop() && ! mTarget->isAlwaysOnTop())
    {
        for (int i = parent->getNumChildComponents(); --i >= 0;)
        {
            if (parent->getChildComponent (i) == mTarget)
            {
                parent->addChildComponent (this, i);
                return;
            }
        }
    }

    parent->addChildComponent (this, -1);
    toBehind (mTarget);
}

void QRVComponentShadow::componentVisibilityChanged (juce::Component& component)
{
    if (&component == mTarget)
        setVisible (mTarget->isVisible());
}

void QRVComponentShadow::componentEnablementChanged (juce::Component&)
{
    repaint();
}

void QRVComponentShadow::componentBeingDeleted (juce::Component& component)
{
    if (&component == mTarget)
        _detach();
}
