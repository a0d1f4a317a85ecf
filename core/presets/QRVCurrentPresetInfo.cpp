/*
 * Starts an instance with the plug-in's own version, as no preset is loaded yet.
 */
#include "core/presets/QRVCurrentPresetInfo.h"

#include "core/helpers/QRVVersion.h"

QRVCurrentPresetInfo::QRVCurrentPresetInfo (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface),
      mPresetVersion (QRVVersion::VERSION)
{
}
