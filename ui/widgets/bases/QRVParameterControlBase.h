#pragma once

#include "core/parameters/QRVParameter.h"

class QRVProcessorInterface;

/** Mix-in of every control that shows and edits one host parameter, chosen by its index in the
    parameter table.

    The control hears its parameter through QRVParameter::Listener; every call is filtered by the
    parameter's identifier and reaches one of the hooks below, always on the message thread (the
    parameter re-posts changes made elsewhere). Writes are the control's own business and go
    inside a change gesture of the parameter. Message thread only. */
class QRVParameterControlBase : public QRVParameter::Listener
{
public:
    explicit QRVParameterControlBase (QRVProcessorInterface* processorInterface);
    /** Stops listening to the bound parameter. */
    ~QRVParameterControlBase() override;

    /** Binds to the parameter at the index (moving any earlier registration there), tells the
        control with connectedParameterChanged and hands it the present value at once. An index
        that names no parameter leaves the control unbound. */
    void connectToParameter (int parameterIndex);

    int getParameterIndex() const noexcept { return mParameterIndex; }
    /** The bound parameter, or null. */
    QRVParameter* getParameter() const noexcept { return mParameter; }
    bool isListeningToParameter() const noexcept { return mIsListening; }
    /** The locator the control was made with. */
    QRVProcessorInterface* getParameterProcessorInterface() const noexcept { return mParameterProcessorInterface; }

    //==============================================================================
    void parameterChanged (const juce::String& parameterID) override;
    void parameterMappingChanged (const juce::String& parameterID) override;
    void modulatorConnectionChanged (const juce::String& parameterID, int modulatorIndex) override;
    void lockStateChanged (const juce::String& parameterID) override;

    //==============================================================================
    /** The parameter's normalised value (0 to 1) and its value in its current mapping's units. */
    virtual void updateFromParameter (float value, float mappedValue) = 0;
    /** The control is now bound to another parameter. */
    virtual void connectedParameterChanged() {}
    virtual void updateParameterMapping() {}
    virtual void updateDisplayedModulators() {}
    virtual void updateLockedParameterDisplay() {}

    /** When set, the parameter options popup offers "Lock" / "Unlock" for this control. */
    bool mIsLockable = false;

protected:
    /** Whether a listener call names the bound parameter. An index outside the parameter table
        compares with the empty identifier, which no parameter has. */
    bool _isBoundParameter (const juce::String& parameterID) const;

    int mParameterIndex = -1;
    bool mIsListening = false;
    QRVParameter* mParameter = nullptr;
    // Not mProcessorInterface: controls also derive from QRVProcessorAccess, which holds that name.
    QRVProcessorInterface* const mParameterProcessorInterface;

private:
    JUCE_DECLARE_NON_COPYABLE (QRVParameterControlBase)
};
