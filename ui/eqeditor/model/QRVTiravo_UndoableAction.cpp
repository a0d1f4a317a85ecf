/*
 * Sends both perform and undo through one helper, which passes the complete stored state to the
 * given function.
 */
#include "ui/eqeditor/model/QRVTiravo_UndoableAction.h"

QRVTiravo_UndoableAction::QRVTiravo_UndoableAction (Apply apply, QRVTiravoUndoData before, QRVTiravoUndoData after)
    : mApply (std::move (apply)),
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
    if (mApply)
        mApply (state);
    // juce::UndoManager clears its history when an undo returns false, so success is reported even
    // without a function.
    return true;
}
