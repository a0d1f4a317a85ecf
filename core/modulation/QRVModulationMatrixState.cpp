/*
 * Holds the matrix selection as two indices, of which at most one is 0 or higher, plus one area
 * that both kinds of selection share. Each setter first drops the other kind and notifies, then
 * stores its own selection and notifies again.
 */
#include "core/modulation/QRVModulationMatrixState.h"

QRVModulationMatrixState::QRVModulationMatrixState (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
    juce::ignoreUnused (mProcessorInterface);
}

void QRVModulationMatrixState::setSelectedParameter (int parameterIndex,
                                                     const juce::Rectangle<float>& bounds,
                                                     const juce::Rectangle<float>& rowBounds)
{
    if (parameterIndex >= 0)
    {
        mSelectOnKnobClick = false;

        if (mSelectedModulator != -1)
        {
            // Listeners called here see neither kind selected, while the area is still that of the
            // dropped modulator.
            mSelectedModulator = -1;
            _notifyModulatorChanged();
        }
    }

    // Because the area is shared, passing -1 while a modulator with an area is selected returns
    // here and leaves that area alone.
    if (mSelectedParameter == parameterIndex && ! mSelectionBounds.isEmpty())
        return;

    mSelectedParameter = parameterIndex;
    mSelectionBounds = bounds;
    // Bounds of x 120, y 40, 30 by 20 in a row of x 0, width 600 give a row of x 0, y 40, 600 by
    // 20.
    mSelectedParameterRow = { rowBounds.getX(), bounds.getY(), rowBounds.getWidth(), juce::jmax (0.0f, bounds.getHeight()) };
    mSelectedModulatorPath.clear();
    _notifyParameterChanged();
}

void QRVModulationMatrixState::setSelectedModulator (int modulatorIndex,
                                                     const juce::Rectangle<float>& bounds,
                                                     const juce::Path& path)
{
    if (modulatorIndex >= 0)
    {
        mSelectOnKnobClick = false;

        if (mSelectedParameter != -1)
        {
            mSelectedParameter = -1;
            _notifyParameterChanged();
        }
    }

    if (mSelectedModulator == modulatorIndex && ! mSelectionBounds.isEmpty())
        return;

    mSelectedModulator = modulatorIndex;
    mSelectionBounds = bounds;
    mSelectedModulatorPath = path;
    _notifyModulatorChanged();
}

void QRVModulationMatrixState::_notifyModulatorChanged()
{
    mMatrixListeners.callExcludingOnMessageThread (nullptr, [] (Listener& l) { l.selectedModulatorChanged(); }, false);
}

void QRVModulationMatrixState::_notifyParameterChanged()
{
    mMatrixListeners.callExcludingOnMessageThread (nullptr, [] (Listener& l) { l.selectedParameterChanged(); }, false);
}
