/*
 * Starts the preset version at the running build's own version text.
 */
#include "core/QRVCurrentPresetInfo.h"

#include "core/QRVVersion.h"

QRVCurrentPresetInfo::QRVCurrentPresetInfo (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface),
      mPresetVersion (QRVVersion::VERSION)
{
}
