/*
 * Gives each funnel its random id at construction and turns entry point and completion codes into
 * the texts that go out in event payloads; a value outside the named cases, such as a number cast
 * to the enum, yields "Unknown" instead of failing.
 */
#include "services/analytics/QRVFunnelBase.h"

QRVFunnelBase::QRVFunnelBase (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface),
      mFunnelId (juce::Uuid().toString())
{
}

QRVFunnelBase::~QRVFunnelBase() = default;

juce::String QRVFunnelBase::getEntryPointText (QRVFunnelEntryPoint entryPoint)
{
    switch (entryPoint)
    {
        case QRVFunnelEntryPoint::ProductOpened: return "ProductOpened";
        case QRVFunnelEntryPoint::Uninitialized: return "Uninitialized";
        default: return "Unknown";
    }
}

juce::String QRVFunnelBase::getCompletionText (QRVFunnelCompletion completion)
{
    switch (completion)
    {
        case QRVFunnelCompletion::EngagementTimeout: return "EngagementTimeout";
        case QRVFunnelCompletion::ProductExit:       return "ProductExit";
        case QRVFunnelCompletion::Uninitialized:     return "Uninitialized";
        default: return "Unknown";
    }
}
