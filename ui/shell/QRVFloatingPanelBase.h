#pragma once

#include "ui/widgets/bases/QRVComponent.h"
#include "ui/widgets/drawing/QRVNewShadows.h"

/** A card-like panel that floats over the whole main view: it dims everything beneath it and
    draws one card with a drop shadow. Being the main view's topmost child while shown, it takes
    every mouse event over the view, so nothing beneath can be used until it hides.

    A subclass says where its card lies (getCardBounds, empty by default: then only the dim layer
    is drawn) and calls paintFloatingPanelBase from its paint. Message thread. */
class QRVFloatingPanelBase : public QRVComponent
{
public:
    explicit QRVFloatingPanelBase (QRVProcessorInterface* processorInterface);
    ~QRVFloatingPanelBase() override;

    virtual float getCardCornerSize() const { return 8.0f; }
    /** The card in the panel's coordinates; empty means no card. */
    virtual juce::Rectangle<int> getCardBounds() const { return {}; }

    /** Rebuilds the card's outline for the present card bounds and renders its shadow anew. */
    void resized() override;

    /** The dim layer over the whole panel, then the card's shadow and the card. */
    void paintFloatingPanelBase (juce::Graphics& g);

    const juce::Path& getCardPath() const noexcept { return mCardPath; }

    /** The dim layer: MONO_900 at half opacity. */
    static juce::Colour getDimColour();

private:
    juce::Path mCardPath;
    QRVNewShadows mCardShadows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVFloatingPanelBase)
};
