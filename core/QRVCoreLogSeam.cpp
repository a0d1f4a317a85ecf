/*
 * Maps a numeric level to a logger level, then sends the line either to the static writer or
 * through the stream of the instance's own log.
 */
#include "core/QRVCoreLogSeam.h"

#include "core/QRVLogger.h"
#include "core/QRVLoggerStream.h"
#include "core/QRVProcessorInterface.h"

void QRVCoreLogSeam::write (QRVProcessorInterface* processorInterface, int level, const juce::String& text)
{
    // Levels outside 0 to 5, such as -1 or 6, are logged as errors.
    const auto logLevel = juce::isPositiveAndNotGreaterThan (level, (int) QRVLogLevel::Focus) ? static_cast<QRVLogLevel> (level)
                                                                                           : QRVLogLevel::Error;
    if (processorInterface == nullptr)
    {
        QRVLogger::writeToLogStatic (text, logLevel);
        return;
    }

    auto stream = processorInterface->getLogStream();
    stream._changeLogLevel (logLevel);
    stream << text;
}
