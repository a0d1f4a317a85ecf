#pragma once

#include "core/messaging/QRVSafeListenerList.h"

#include <juce_graphics/juce_graphics.h>

class QRVProcessorInterface;

/** What the modulation matrix has selected: one modulator or one parameter (selecting one clears
    the other), with the screen area of the selection. Shared by the views of one instance, owned
    by the modulation manager. Message thread; listeners are called before an operation returns. */
class QRVModulationMatrixState
{
public:
    /** Base of a view that follows the matrix selection. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void selectedModulatorChanged() {}
        virtual void selectedParameterChanged() {}
    };

    explicit QRVModulationMatrixState (QRVProcessorInterface* processorInterface);

    /** Selects a parameter (a negative index keeps the selected modulator): listeners hear
        selectedModulatorChanged when a modulator selection is dropped, then selectedParameterChanged,
        unless the parameter was already selected with a non-empty area. The row takes the vertical
        extent of the bounds. */
    void setSelectedParameter (int parameterIndex, const juce::Rectangle<float>& bounds, const juce::Rectangle<float>& rowBounds);
    /** Selects a modulator with its area and outline, dropping a parameter selection in the same
        way (a negative index keeps the selected parameter). */
    void setSelectedModulator (int modulatorIndex, const juce::Rectangle<float>& bounds, const juce::Path& path);

    void addListener (Listener* listener) { mMatrixListeners.add (listener); }
    void removeListener (Listener* listener) { mMatrixListeners.remove (listener); }

    int getSelectedModulator() const noexcept { return mSelectedModulator; }
    int getSelectedParameter() const noexcept { return mSelectedParameter; }
    const juce::Rectangle<float>& getSelectionBounds() const noexcept { return mSelectionBounds; }
    const juce::Path& getSelectedModulatorPath() const noexcept { return mSelectedModulatorPath; }
    const juce::Rectangle<float>& getSelectedParameterRow() const noexcept { return mSelectedParameterRow; }

    /** Read by the knob containers: a click on a knob selects it as the matrix's modulator when
        this is set (or a modulator is selected). Both selections clear it. */
    bool mSelectOnKnobClick = false;

private:
    void _notifyModulatorChanged();
    void _notifyParameterChanged();

    QRVProcessorInterface* const mProcessorInterface;
    int mSelectedModulator = -1;
    int mSelectedParameter = -1;
    juce::Rectangle<float> mSelectionBounds;
    juce::Path mSelectedModulatorPath;
    juce::Rectangle<float> mSelectedParameterRow;
    QRVSafeListenerList<Listener> mMatrixListeners;

    JUCE_DECLARE_NON_COPYABLE (QRVModulationMatrixState)
};
