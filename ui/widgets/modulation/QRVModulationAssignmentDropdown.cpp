/*
 * Draws a rounded triangle and opens an asynchronous popup menu when pressed. Resizing builds the
 * path that painting fills, and hovering only triggers repaints, since the colour is worked out
 * while painting. The menu's result comes back later through _runMenuChoice, which looks up the
 * modulation manager afresh and then calls the owner's callback, posts a message or selects a
 * modulator.
 */
#include "ui/widgets/modulation/QRVModulationAssignmentDropdown.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/modulation/QRVModulationManager.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/tooltips/QRVSharedModTooltips.h"

using namespace QRVInterfaceDefines;

namespace
{
    // Must not be 0, which JUCE reports for a dismissed menu, nor positive, since positive results
    // stand for modulators.
    constexpr int viewInModMatrixItem = -1;
}

QRVModulationAssignmentDropdown::QRVModulationAssignmentDropdown (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface)
{
    setTooltip (QRVSharedModTooltips::ModConnectionDropdown);
}

QRVModulationAssignmentDropdown::~QRVModulationAssignmentDropdown()
{
    mArrowPath.clear();
    mViewInModMatrixCallback = nullptr;
}

void QRVModulationAssignmentDropdown::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The inset comes from the width alone and serves both axes. At 24 x 24 it is 4, the triangle
    // is 16 wide, its tip lies at y = 4 + 16 - 2 = 18 and its corners are rounded by 3.2.
    const auto inset = w / 6.0f;
    const auto arrowWidth = juce::jmax (w - 2.0f * inset, 0.0f);
    const auto arrowHeight = juce::jmax (h - 2.0f * inset, 0.0f);

    juce::Path triangle;
    triangle.startNewSubPath (inset, inset);
    triangle.lineTo (inset + arrowWidth, inset);
    triangle.lineTo (inset + arrowWidth / 2.0f, inset + arrowHeight - 2.0f);
    triangle.closeSubPath();
    mArrowPath = triangle.createPathWithRoundedCorners (arrowWidth / 5.0f);
}

void QRVModulationAssignmentDropdown::paint (juce::Graphics& g)
{
    auto colour = isMouseOver() && isEnabled() ? Colors::MONO_500 : Colors::MONO_300;
    // Replaces the alpha with 191 of 255, about 75 percent.
    if (! isEnabled())
        colour = colour.withAlpha ((juce::uint8) 0xBF);

    g.setColour (colour);
    g.fillPath (mArrowPath);
}

void QRVModulationAssignmentDropdown::mouseEnter (const juce::MouseEvent&)
{
    if (isEnabled())
        repaint();
}

void QRVModulationAssignmentDropdown::mouseExit (const juce::MouseEvent&)
{
    if (isEnabled())
        repaint();
}

void QRVModulationAssignmentDropdown::mouseDown (const juce::MouseEvent&)
{
    auto* manager = mProcessorInterface != nullptr ? mProcessorInterface->getModulationManager() : nullptr;
    juce::PopupMenu menu;
    if (manager != nullptr && manager->mModMatrixEnabled)
    {
        menu.addSeparator();
        menu.addItem (viewInModMatrixItem, "View in Mod Matrix");
    }

    // The menu outlives this call and the component may be deleted while it is open, so the
    // callback holds a SafePointer, which turns null then, instead of a plain this.
    const juce::Component::SafePointer<QRVModulationAssignmentDropdown> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safeThis] (int result)
    {
        if (safeThis != nullptr)
            safeThis->_runMenuChoice (result);
    });
}

void QRVModulationAssignmentDropdown::_runMenuChoice (int result)
{
    auto* manager = mProcessorInterface != nullptr ? mProcessorInterface->getModulationManager() : nullptr;
    // The item behind this result is added only after a manager was reached through the processor
    // interface, so the interface is used below without a null check.
    if (result == viewInModMatrixItem)
    {
        if (mViewInModMatrixCallback != nullptr)
            mViewInModMatrixCallback();
        if (auto* bus = mProcessorInterface->getMessageManagerInterface())
            bus->postMessage ("OPEN_MOD_MATRIX", {}, {}, {}, {});
    }
    else if (result > 0 && manager != nullptr)
    {
        // Positive results are modulator indices plus one, so 3 selects modulator 2.
        manager->mHighlightState->setSelectedModulator (result - 1);
        manager->mPanelState->openModPanelFromConnectionIfPossible (mParameterIndex, result - 1);
    }

    repaint();
}
