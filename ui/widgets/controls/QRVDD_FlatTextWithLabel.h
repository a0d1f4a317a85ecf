#pragma once

#include "ui/widgets/controls/QRVDD_FlatText.h"

/** A flat dropdown that draws nothing of its own: its look is the text box, with a label text in
    front of the choice (mLabelText, set by the owner) and a small down arrow kept for owners that
    switch it on. Message thread. */
class QRVDD_FlatTextWithLabel : public QRVDD_FlatText
{
public:
    QRVDD_FlatTextWithLabel();
    ~QRVDD_FlatTextWithLabel() override;

private:
    JUCE_DECLARE_NON_COPYABLE (QRVDD_FlatTextWithLabel)
};
