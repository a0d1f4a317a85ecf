#pragma once

#include "ui/widgets/QRVComponent.h"

/** The editor's single child, 746 x 431, scaled by the editor as a whole: the effect panel at the
    bottom, the floating panels (the issue popup) above it. Message thread. */
class QRVMainView : public QRVComponent
{
public:
    explicit QRVMainView (QRVProcessorInterface* processorInterface);
    ~QRVMainView() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVMainView)
};
