/*
 * Sends text to an instance's log, or through the static logger when the caller has no instance.
 */
#include "core/logging/QRVCoreLogSeam.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLogger.h"
#include "core/logging/QRVLoggerStream.h"

void QRVCoreLogSeam::write (QRVProcessorInterface* processorInterface, int level, const juce::String& text)
{
    // Levels 0 to Focus inclusive pass; any other, such as -1, becomes Error.
    const auto logLevel = juce::isPositiveAndNotGreaterThan (level, (int) QRVLogLevel::Focus) ? static_cast<QRVLogLevel> (level)
                                                                                           : QRVLogLevel::Error;
    if (processorInterface == nullptr)
    {
        QRVLogger::writeToLogStatic (text, logLevel);
        return;
    }

    // This may create the logger first, so never call it on the audio thread.
    auto stream = processorInterface->getLogStream();
    stream._changeLogLevel (logLevel);
    stream << text;
}
