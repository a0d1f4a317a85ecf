#pragma once

#include "core/messaging/QRVSafeListenerList.h"

class QRVProcessorInterface;

/** Which modulator is active: the one whose assignments every modulation view draws in the
    highlight colours and shows in its read-outs. Shared by the views of one instance, owned by the
    modulation manager. Message thread; listeners are called before an operation returns. */
class QRVModulationHighlightState
{
public:
    /** Base of every view that follows the highlight; joins the instance's highlight state for
        its whole life. */
    class Listener
    {
    public:
        explicit Listener (QRVProcessorInterface* processorInterface);
        virtual ~Listener();

        virtual void modulatorsHighlightStateChanged() = 0;

        QRVProcessorInterface* const mProcessorInterface;

    private:
        JUCE_DECLARE_NON_COPYABLE (Listener)
    };

    explicit QRVModulationHighlightState (QRVProcessorInterface* processorInterface);

    //==============================================================================
    /** Makes the modulator highlighted and selected; nothing happens when it already is both. */
    void setSelectedModulator (int modulatorIndex);
    /** Clears the highlight, whichever modulator holds it. */
    void unhighlightModulator (int modulatorIndex);
    /** Clears the highlight when the modulator holds it (its assignment went away); the selection
        stays. Listeners are told in every case. */
    void sanitizeModulationHighlightState (int modulatorIndex);
    /** Clears the highlight; after every preset load. */
    void resetToDefaultHighlight();

    /** The selected modulator, or the default one (-1) when none is selected. */
    int getActiveModulator() const noexcept;
    /** The active modulator when it has an assignment on the parameter, else -1 (also for a
        parameter the instance does not know). */
    int getActiveModulatorForParameter (int parameterIndex) const;

    int getHighlightedModulator() const noexcept { return mHighlightedModulator; }
    int getSelectedModulator() const noexcept { return mSelectedModulator; }

    void addListener (Listener* listener) { mHighlightListeners.add (listener); }
    void removeListener (Listener* listener) { mHighlightListeners.remove (listener); }

private:
    void _notify();

    QRVProcessorInterface* const mProcessorInterface;
    int mHighlightedModulator = -1;
    int mSelectedModulator = -1;
    /** No operation changes it. */
    const int mDefaultModulator = -1;
    QRVSafeListenerList<Listener> mHighlightListeners;

    JUCE_DECLARE_NON_COPYABLE (QRVModulationHighlightState)
};
