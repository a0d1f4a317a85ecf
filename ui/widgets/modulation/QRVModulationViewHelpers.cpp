/*
 * Answers the views' questions about a connection by asking the processor's parameter manager,
 * graph and modulation manager anew on each call, with nothing cached. The graph questions first
 * go through modulatableInfo(), which turns an unknown parameter and one without modulation into
 * the same null result. Colours depend instead on the modulation manager's bypass state and the
 * focused modulator. A null processor is accepted throughout and gives a neutral answer.
 */
#include "ui/widgets/modulation/QRVModulationViewHelpers.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/modulation/QRVModulationManager.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"

namespace
{
    constexpr int modulationSourceNode = -1;
    constexpr int modulationSourceChannel = 0;

    // Null when the processor, its parameter manager or the parameter is absent, or when the
    // parameter takes no modulation. The result points at the parameter's own info, so use it at
    // once and do not store it.
    const QRVParamInfo* modulatableInfo (QRVProcessorInterface* processorInterface, int parameterIndex)
    {
        auto* parameters = processorInterface != nullptr ? processorInterface->getParameterManagerInterface() : nullptr;
        auto* parameter = parameters != nullptr ? parameters->getParameterForID (parameterIndex) : nullptr;
        if (parameter == nullptr || ! parameter->getParamInfo().isModulatable)
            return nullptr;

        return &parameter->getParamInfo();
    }

    QRVAudioGraphManagerInterface* graph (QRVProcessorInterface* processorInterface)
    {
        return processorInterface != nullptr ? processorInterface->getAudioGraphManagerInterface() : nullptr;
    }
}

bool QRVModulationViewHelpers::takesModulation (QRVProcessorInterface* processorInterface, int parameterIndex)
{
    return modulatableInfo (processorInterface, parameterIndex) != nullptr;
}

bool QRVModulationViewHelpers::connectionExists (QRVProcessorInterface* processorInterface, int parameterIndex, int modulatorIndex)
{
    const auto* info = modulatableInfo (processorInterface, parameterIndex);
    auto* graphManager = graph (processorInterface);
    if (info == nullptr || graphManager == nullptr || modulatorIndex < 0)
        return false;

    // Each modulator has its own input channel on the parameter's node, counted from the
    // parameter's offset: with an offset of 8, modulator 3 arrives on channel 11. A negative
    // index, meaning no modulator, was refused above because it would land before the offset.
    return graphManager->connectionExists (modulationSourceNode, modulationSourceChannel, info->nodeID,
                                           info->modulationChannelOffset + modulatorIndex);
}

bool QRVModulationViewHelpers::hasDepthDisplay (QRVProcessorInterface* processorInterface, int parameterIndex, int modulatorIndex)
{
    const auto* info = modulatableInfo (processorInterface, parameterIndex);
    auto* graphManager = graph (processorInterface);
    if (info == nullptr || graphManager == nullptr)
        return false;

    return graphManager->destinationContainsAnyConnections (info->nodeID, info->modulationChannelOffset + modulatorIndex);
}

int QRVModulationViewHelpers::getFocusedModulator (QRVProcessorInterface* processorInterface)
{
    auto* manager = processorInterface != nullptr ? processorInterface->getModulationManager() : nullptr;
    return manager != nullptr ? manager->mHighlightState->getActiveModulator() : -1;
}

int QRVModulationViewHelpers::getDepthModulator (QRVProcessorInterface* processorInterface, int parameterIndex)
{
    return takesModulation (processorInterface, parameterIndex) ? -1 : 0;
}

std::array<juce::Colour, 2> QRVModulationViewHelpers::getColourPair (QRVProcessorInterface* processorInterface, int parameterIndex,
                                                                     int modulatorIndex, bool depthRule)
{
    auto* manager = processorInterface != nullptr ? processorInterface->getModulationManager() : nullptr;
    // Without a manager both colours are default ones, which JUCE makes fully transparent.
    if (manager == nullptr)
        return {};

    constexpr size_t selected = 0, unselected = 1, bypassed = 2;
    // Bypass is tested first, so a bypassed connection keeps its colours even while focused.
    if (manager->isModulationBypassed (parameterIndex, modulatorIndex))
        return manager->mConnectionColours[bypassed];

    const auto focused = getFocusedModulator (processorInterface);
    // With M = 2, focus on -1 and a depth modulator of -1, the connection counts as selected when
    // `depthRule` is set and as unselected when it is not.
    if (focused == modulatorIndex || (depthRule && focused == getDepthModulator (processorInterface, parameterIndex)))
        return manager->mConnectionColours[selected];

    return manager->mConnectionColours[unselected];
}
