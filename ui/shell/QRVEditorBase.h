#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/messaging/QRVMessageListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The framework's plug-in editor: the window content of one instance, the ancestor of every view
    and the container that carries their drags.

    Views find it by walking up their parents (QRVComponent::getBoundsRelativeToEditor). The
    editor shell builds the rest of it: scale factor, tooltip window, shared look-and-feel and
    rendering. Message thread. */
class QRVEditorBase : public juce::AudioProcessorEditor,
                      protected QRVProcessorAccess,
                      public juce::DragAndDropContainer,
                      public QRVMessageListener
{
public:
    /** The editor of `processor`, whose locator is `processorInterface`. */
    QRVEditorBase (juce::AudioProcessor& processor, QRVProcessorInterface* processorInterface);
    ~QRVEditorBase() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVEditorBase)
};
