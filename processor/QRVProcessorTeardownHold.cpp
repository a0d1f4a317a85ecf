#include "processor/QRVProcessorTeardownHold.h"

#include "core/threads/QRVMessageThreadHold.h"

QRVProcessorTeardownHold::QRVProcessorTeardownHold() = default;

// The hold is let go here, after the processor's last part.
QRVProcessorTeardownHold::~QRVProcessorTeardownHold() = default;

void QRVProcessorTeardownHold::holdMessageThreadUntilDestroyed()
{
    if (mHold == nullptr)
        mHold = std::make_unique<QRVMessageThreadHold>();
}
