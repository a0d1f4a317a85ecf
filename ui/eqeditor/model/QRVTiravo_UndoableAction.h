#pragma once

#include "engine/dsp/filters/QRVTiravo.h"
#include "engine/dsp/filters/QRVTiravo_DSPPath.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

/** One recorded edit of the equaliser: the state before it and the state after it. Performing
    the action applies the after-state, undoing it the before-state, the same way, through the
    function it was given (the edit model's, which takes the paths and the Y scale, hands them to
    the node and restores the selection). Actions are never merged; the model groups them by undo
    transactions. Message thread only. */
class QRVTiravo_UndoableAction : public juce::UndoableAction
{
public:
    /** One state of the equaliser. */
    struct QRVTiravoUndoData
    {
        std::vector<QRVTiravo_DSPPath> paths;
        /** Index of the selected path, -1 for none. */
        int selectedPathIndex = -1;
        /** Index of the selected morph point in that path; -1 for its filter point or none. */
        int selectedPointIndex = -1;
        QRVTiravo::DBYScale yScale = QRVTiravo::Scale18dB;
    };

    using Apply = std::function<void (const QRVTiravoUndoData&)>;

    QRVTiravo_UndoableAction (Apply apply, QRVTiravoUndoData before, QRVTiravoUndoData after);
    ~QRVTiravo_UndoableAction() override;

    bool perform() override;
    bool undo() override;

    const QRVTiravoUndoData& getBefore() const noexcept { return mBefore; }
    const QRVTiravoUndoData& getAfter() const noexcept { return mAfter; }

private:
    bool _apply (const QRVTiravoUndoData& state);

    Apply mApply;
    QRVTiravoUndoData mBefore;
    QRVTiravoUndoData mAfter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravo_UndoableAction)
};
