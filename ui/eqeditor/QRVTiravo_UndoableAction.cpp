/*
 * Switches the graph between two stored states, one from before an edit and one from after it.
 */
#include "ui/eqeditor/QRVTiravo_UndoableAction.h"

#include "ui/eqeditor/QRVTiravoComponent.h"

QRVTiravo_UndoableAction::QRVTiravo_UndoableAction (QRVTiravoComponent* graph, QRVTiravoUndoData before, QRVTiravoUndoData after)
    : mGraph (graph),
      mBefore (std::move (before)),
      mAfter (std::move (after))
{
}

QRVTiravo_UndoableAction::~QRVTiravo_UndoableAction() = default;

bool QRVTiravo_UndoableAction::perform()
{
    return _apply (mAfter);
}

bool QRVTiravo_UndoableAction::undo()
{
    return _apply (mBefore);
}

bool QRVTiravo_UndoableAction::_apply (const QRVTiravoUndoData& state)
{
    if (mGraph != nullptr)
        mGraph->_applyState (state);
    // True even without a graph, as JUCE's UndoManager clears its history when a step fails.
    return true;
}
