#pragma once

#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVTestWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A hosted plug-in's editor in a window of its own, as a host shows it; or nothing, until
    show is called. Declared after the plug-in, so that the window and the editor go first. */
struct QRVShownHostedEditor
{
    /** Opens the plug-in's editor in a window and lets it settle; false when it gives none. */
    bool show (juce::AudioPluginInstance& plugin)
    {
        editor.reset (plugin.createEditorIfNeeded());
        if (editor == nullptr)
            return false;

        frame.setSize (editor->getWidth(), editor->getHeight());
        frame.addAndMakeVisible (*editor);
        window = std::make_unique<QRVTestWindow> (frame);
        qrvRunMessageLoopFor (300);
        return true;
    }

    /** Closes the editor, then its window, as a host does. */
    void close()
    {
        editor.reset();
        window.reset();
    }

    ~QRVShownHostedEditor() { close(); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Component frame;
    std::unique_ptr<QRVTestWindow> window;
};
