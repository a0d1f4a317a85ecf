/*
 * Links a control to one parameter and turns the parameter's listener calls into the control's
 * hooks. connectToParameter looks the parameter up through the locator, registers, and then pushes
 * the first value; later calls pass the identifier filter before they reach a hook. The value hook
 * gets values read from the parameter at that moment, as the listener call brings only an
 * identifier.
 */
#include "ui/widgets/bases/QRVParameterControlBase.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVParameters.h"

QRVParameterControlBase::QRVParameterControlBase (QRVProcessorInterface* processorInterface)
    : mParameterProcessorInterface (processorInterface)
{
}

QRVParameterControlBase::~QRVParameterControlBase()
{
    // The parameter is held by plain pointer, so it has to outlive a control still bound to it.
    if (mIsListening && mParameter != nullptr)
        mParameter->removeListener (this);
}

void QRVParameterControlBase::connectToParameter (int parameterIndex)
{
    // Comes before the lookup, so the old registration ends even when the new index names no
    // parameter.
    if (mIsListening && mParameter != nullptr)
        mParameter->removeListener (this);

    auto* parameters = mParameterProcessorInterface != nullptr ? mParameterProcessorInterface->getParameterManagerInterface() : nullptr;
    auto* parameter = parameters != nullptr ? parameters->getParameterForID (parameterIndex) : nullptr;

    if (parameter == nullptr)
    {
        // Nothing to listen to or to show: the control stays as it is, unbound.
        mIsListening = false;
        mParameter = nullptr;
        mParameterIndex = -1;
        if (mParameterProcessorInterface != nullptr)
            mParameterProcessorInterface->getLogStream() << QRVLog::warn << "A control asked for parameter "
                                                         << parameterIndex << ", which does not exist; it stays unbound";
        return;
    }

    // The binding is complete before the listener is added and the hooks run, so they can already
    // use getParameter().
    mIsListening = true;
    mParameterIndex = parameterIndex;
    mParameter = parameter;
    mParameter->addListener (this);

    // Told first, so the control can adapt to the new parameter before its value arrives.
    connectedParameterChanged();
    updateFromParameter (mParameter->getValue(), mParameter->getMappedValue());
}

bool QRVParameterControlBase::_isBoundParameter (const juce::String& parameterID) const
{
    return parameterID == QRVParameters::StringID[mParameterIndex];
}

//==============================================================================
void QRVParameterControlBase::parameterChanged (const juce::String& parameterID)
{
    if (_isBoundParameter (parameterID) && mParameter != nullptr)
        updateFromParameter (mParameter->getValue(), mParameter->getMappedValue());
}

void QRVParameterControlBase::parameterMappingChanged (const juce::String& parameterID)
{
    if (_isBoundParameter (parameterID))
        updateParameterMapping();
}

void QRVParameterControlBase::modulatorConnectionChanged (const juce::String& parameterID, int)
{
    if (_isBoundParameter (parameterID))
        updateDisplayedModulators();
}

void QRVParameterControlBase::lockStateChanged (const juce::String& parameterID)
{
    if (_isBoundParameter (parameterID))
        updateLockedParameterDisplay();
}
