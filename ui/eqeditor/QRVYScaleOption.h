#pragma once

#include "ui/eqeditor/QRVTiravo_GraphFace.h"
#include "ui/widgets/bases/QRVComponent.h"
#include "ui/widgets/controls/QRVDropdown.h"

#include <memory>

/** The small dropdown that chooses the equaliser graph's gain range: "6 dB", "18 dB" or "36 dB"
    (item ids 1 to 3, positions 0 to 2 being the Y scale). A choice is the user's, an operation of
    the edit model: every point keeps its gain and one undo step is recorded when the range really
    changes. The graph sets the
    choice back, without a notification, when it follows the node's range (an undo, a load).

    Message thread only. */
class QRVYScaleOption : public QRVComponent
{
public:
    explicit QRVYScaleOption (QRVProcessorInterface* processorInterface);
    ~QRVYScaleOption() override;

    /** Connects the option and the graph both ways: a choice changes the graph's range, and the
        option shows the range the graph follows. */
    void setGraph (QRVTiravo_GraphFace* graph);

    void paint (juce::Graphics& g) override;
    void resized() override;

    QRVDropdown& getDropdown() noexcept { return *mDropdown; }

    std::unique_ptr<QRVDropdown> mDropdown;
    juce::Path mBackgroundPath;

private:
    void _chosen();

    /** The graph's face, while its component lives. */
    QRVTiravo_GraphFace* mGraph = nullptr;
    SafePointer<juce::Component> mGraphComponent;

    QRVTiravo_GraphFace* _graph() const noexcept { return mGraphComponent != nullptr ? mGraph : nullptr; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVYScaleOption)
};
