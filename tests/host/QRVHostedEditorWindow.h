#pragma once

#include "host/QRVHostedEditorPicture.h"
#include "host/QRVXServerInput.h"
#include "support/QRVTestEnvironment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A hosted instance's editor in a top-level window of the host at (40, 40), named after the
    format, painted on the screen: the pointer is moved over it until the picture shows the
    product's editor. */
class QRVHostedEditorWindow
{
public:
    QRVHostedEditorWindow (juce::AudioPluginInstance& plugin, QRVXServerInput& x)
        : mEditor (plugin.createEditorIfNeeded()),
          mWindow ("Tiravo (" + plugin.getPluginDescription().pluginFormatName + ")", juce::Colours::black, 0)
    {
        if (mEditor == nullptr)
            return;

        mWindow.setUsingNativeTitleBar (false);
        mWindow.setContentNonOwned (mEditor.get(), true);
        mWindow.setTopLeftPosition (40, 40);
        mWindow.setVisible (true);

        int step = 0;
        mPainted = qrvRunMessageLoopUntil ([&]
        {
            x.moveTo (mEditor->getScreenBounds().getCentre() + juce::Point<int> (step++ % 2, 0));
            return QRVHostedEditorPicture::showsPresetBarSeparators (x.grab (mEditor->getScreenBounds()));
        }, qrvHangGuardMs);
    }

    /** As a host closes the plug-in's window: the editor goes while the window stands. */
    ~QRVHostedEditorWindow()
    {
        mWindow.clearContentComponent();
        mEditor.reset();
    }

    bool isPainted() const { return mPainted; }
    juce::Point<int> onScreen (juce::Point<int> mainViewPoint) const { return mEditor->getScreenPosition() + mainViewPoint; }

private:
    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
    juce::DocumentWindow mWindow;
    bool mPainted = false;
};
