#pragma once

#include "ui/widgets/bases/QRVComponent.h"
#include "ui/widgets/drawing/QRVScaledImage.h"

/** The effect panel's background picture, clipped to the panel's rounded outline.

    The embedded picture is drawn from a copy rescaled to the device pixels it lands on (the
    editor's scale and the display's density together), so it stays sharp at every scale; the copy
    is rebuilt when the size or that density changes. The component is buffered to an image as
    well, so the picture is not drawn again until the backplate is repainted. Message thread. */
class QRVEffectPanelBackplate : public QRVComponent
{
public:
    /** `imageData`/`imageSize`: an embedded PNG, which must outlive the backplate. */
    QRVEffectPanelBackplate (QRVProcessorInterface* processorInterface, const void* imageData, size_t imageSize);
    ~QRVEffectPanelBackplate() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The picture as it is drawn now: the rescaled copy, its target and its pixel scale. */
    const QRVScaledImage& getScaledImage() const noexcept { return mScaledImage; }

    static constexpr float cornerSize = 8.0f;

private:
    QRVScaledImage mScaledImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVEffectPanelBackplate)
};
