#pragma once

class QRVProcessorInterface;

/** Mix-in for every class that reaches other services: holds the instance's locator, non-owning,
    fixed for the object's life. */
class QRVProcessorAccess
{
public:
    explicit QRVProcessorAccess (QRVProcessorInterface* processorInterface) noexcept
        : mProcessorInterface (processorInterface)
    {
    }

protected:
    QRVProcessorInterface* const mProcessorInterface;
};
