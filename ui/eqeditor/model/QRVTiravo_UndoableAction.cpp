#include "ui/eqeditor/model/QRVTiravo_UndoableAction.h"

#include "ui/eqeditor/model/QRVTiravoEditModel.h"

QRVTiravo_UndoableAction::QRVTiravo_UndoableAction (QRVTiravoEditModel* model, QRVTiravoUndoData before, QRVTiravoUndoData after)
    : mModel (model),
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
    if (mModel != nullptr)
        mModel->applyRecordedState (state);
    return true;
}
