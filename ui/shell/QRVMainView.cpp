#include "ui/shell/QRVMainView.h"

QRVMainView::QRVMainView (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface)
{
}

QRVMainView::~QRVMainView() = default;
