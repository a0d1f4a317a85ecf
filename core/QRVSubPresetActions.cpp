/*
 * Stores the locator and does no other work at construction.
 */
#include "core/QRVSubPresetActions.h"

QRVSubPresetActions::QRVSubPresetActions (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
}
