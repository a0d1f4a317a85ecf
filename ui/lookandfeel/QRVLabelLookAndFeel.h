#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "ui/widgets/drawing/QRVNewShadows.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the text editor that a QRVLabel opens when it is edited: a dark pill plate with a
    soft inner shadow, no outline and a light caret. The label draws its own text, so nothing else
    of JUCE's look is changed here.

    Every label holds one by value (as QRVLabel::QRVLabelLookAndFeel) and sets it on itself; the
    label's owner may change the public fields. Message thread only. */
class QRVLabelLookAndFeel : public juce::LookAndFeel_V4,
                            public QRVProcessorAccess
{
public:
    explicit QRVLabelLookAndFeel (QRVProcessorInterface* processorInterface);
    ~QRVLabelLookAndFeel() override;

    /** The plate: nothing while mShowBackground is cleared. */
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    /** Draws nothing. */
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    /** A MONO_200 caret; the caller owns it. */
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    /** Corner size of the plate while mUseCornerRadius is set. */
    float mCornerRadius = 0.0f;
    /** false: the plate is a pill (corner size half its height). */
    bool mUseCornerRadius = false;
    /** false: the editor gets no plate and no shadow. */
    bool mShowBackground = true;

private:
    /** The plate's inner shadow, rendered once and then drawn from its cached image. */
    QRVNewShadows mShadows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVLabelLookAndFeel)
};
