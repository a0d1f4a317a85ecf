#pragma once

#include "ui/shell/QRVMainViewBase.h"

#include <memory>

class QRVEffectPanelBase;

/** The product's main view: the effect panel (the product panel on the effect-panel frame, with
    its preset bar and meters, connected to the effect's node) at the bottom, the floating panels
    above it. Message thread. */
class QRVMainView : public QRVMainViewBase
{
public:
    explicit QRVMainView (QRVProcessorInterface* processorInterface);
    ~QRVMainView() override;

    /** The effect panel and every floating panel cover the whole view. */
    void resized() override;

    QRVEffectPanelBase& getEffectPanel() const noexcept { return *mEffectPanel; }

private:
    std::unique_ptr<QRVEffectPanelBase> mEffectPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVMainView)
};
