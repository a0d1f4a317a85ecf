/*
 * Edits and draws the link between one modulator and one parameter, picked by mParameterIndex and
 * mModulatorIndex, with its amount, depth and flags kept in the parameter's node tree rather than
 * in the slider. Painting, drags and the menu read that tree through _readModProperty(); drags and
 * the menu's toggles write it through _writeModProperty(), while making or removing a connection
 * goes to the modulation manager. A drag runs in three steps: startedDragging() captures the
 * stored values, valueChanged() offsets them, and stoppedDragging() puts the slider back to 0.
 * mShiftDown is shared by painting and highlighting, and mIsShowingMenu holds back the
 * unhighlighting while the menu is open.
 */
#include "ui/widgets/modulation/QRVModulationSlider.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/modulation/QRVModulationConnection.h"
#include "core/modulation/QRVModulationManager.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/tooltips/QRVSharedModTooltips.h"
#include "core/nodes/QRVNodeInterface.h"
#include "ui/widgets/controls/QRVKnobContainer.h"
#include "ui/widgets/modulation/QRVModulationViewHelpers.h"

#include <algorithm>

using namespace QRVInterfaceDefines;

namespace
{
    constexpr int modulationSourceNode = -1;
    /** Shown in the menu when the modulation source node does not exist. */
    const juce::String fallbackSourceName { "Modulator" };

    /** The ring's travel: from 210 degrees for 300 degrees, clockwise from twelve o'clock. */
    constexpr float ringStart = 3.665192f;
    constexpr float ringSpan = 5.235988f;
    // A full turn rather than 0, because the travel runs from 210 to 510 degrees and passes twelve
    // o'clock at 360. With 0 here, an arc ending at 435 degrees would sweep more than a full turn
    // instead of 75 degrees.
    constexpr float twelveOClock = 6.283185f;

    // The ids start at 1 because a JUCE menu reports 0 when it is dismissed. From
    // firstDepthModulator up, an id carries a modulator index: 13 stands for modulator 3. New
    // fixed entries must therefore stay below 10, and 1 to 9 are taken.
    enum MenuItem
    {
        setBipolar = 1,
        setUnipolar,
        setBypassed,
        setActive,
        viewInModMatrix,
        removeConnection,
        removeDepthModulation,
        showModulatorPanel,
        showDepthModulatorPanel,
        firstDepthModulator = 10
    };

    // True when the held modifier keys are exactly `keys`. The right button counts as a key, so a
    // right click never matches a plain or Alt gesture; the left button is outside the mask, so an
    // ordinary press with Shift and Alt still equals Shift plus Alt. Adding Ctrl to those two
    // makes the test fail.
    bool onlyKeys (const juce::ModifierKeys& mods, int keys)
    {
        const auto wanted = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier
                          | juce::ModifierKeys::commandModifier | juce::ModifierKeys::rightButtonModifier;
        return (mods.getRawFlags() & wanted) == keys;
    }
}

QRVModulationSlider::QRVModulationSlider (QRVProcessorInterface* processorInterface, juce::Component* owner)
    : QRVValueTreeControlBase (processorInterface),
      QRVMessageListener (processorInterface),
      QRVModulationHighlightState::Listener (processorInterface),
      mOwner (owner)
{
    setName ("ModSlider");
    setComponentID ("ModSlider");
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The skew of 0.5 is symmetric about 0 and makes small edits finer: going half of the way from
    // the middle to the end of the travel gives only 0.5 (2 times 0.5 squared), the whole way
    // gives 2.
    setNormalisableRange (juce::NormalisableRange<double> (-2.0, 2.0, 0.0, 0.5, true));
    // With Alt held, JUCE answers a single press by setting this return value instead of starting
    // a normal drag. The slider already rests at 0, so nothing is written, and Alt stays free for
    // the double-click that removes the connection.
    setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    setValue (0.0, juce::dontSendNotification);
}

QRVModulationSlider::~QRVModulationSlider() = default;

//==============================================================================
bool QRVModulationSlider::_hasDepthDisplay() const
{
    return QRVModulationViewHelpers::hasDepthDisplay (_processor(), mParameterIndex, mModulatorIndex);
}

// An unknown parameter, an invalid tree or an unset property gives a void var. The callers cast
// it, so a missing amount or depth reads as 0 and a missing flag as false.
juce::var QRVModulationSlider::_readModProperty (int type) const
{
    auto* parameters = _processor() != nullptr ? _processor()->getParameterManagerInterface() : nullptr;
    auto* parameter = parameters != nullptr ? parameters->getParameterForID (mParameterIndex) : nullptr;
    if (parameter == nullptr)
        return {};

    const auto& info = parameter->getParamInfo();
    const auto& tree = parameters->getNodeValueTree (info.nodeID);
    return tree.getProperty (info.getModIdentifier ((QRVParamInfo::ModulatorPropertyType) type, mModulatorIndex));
}

// Passes no undo manager, so these edits cannot be undone through the tree. An unknown parameter
// or an invalid tree drops the write silently.
void QRVModulationSlider::_writeModProperty (int type, const juce::var& value)
{
    auto* parameters = _processor() != nullptr ? _processor()->getParameterManagerInterface() : nullptr;
    auto* parameter = parameters != nullptr ? parameters->getParameterForID (mParameterIndex) : nullptr;
    if (parameter == nullptr)
        return;

    const auto& info = parameter->getParamInfo();
    auto& tree = parameters->getNodeValueTree (info.nodeID);
    if (tree.isValid())
        tree.setProperty (info.getModIdentifier ((QRVParamInfo::ModulatorPropertyType) type, mModulatorIndex), value, nullptr);
}

// Depends on mShiftDown and on the focus at the moment of the call, so the answer can change
// between two calls. With M = 3 and a depth display, it is 3 while Shift is held or 3 is focused,
// else the depth modulator.
int QRVModulationSlider::getModIDForCurrentState() const
{
    if (_hasDepthDisplay() && ! mShiftDown && QRVModulationViewHelpers::getFocusedModulator (_processor()) != mModulatorIndex)
        return QRVModulationViewHelpers::getDepthModulator (_processor(), mParameterIndex);

    return mModulatorIndex;
}

void QRVModulationSlider::_unhighlight()
{
    if (auto* manager = _processor() != nullptr ? _processor()->getModulationManager() : nullptr)
        manager->mHighlightState->unhighlightModulator (getModIDForCurrentState());
}

//==============================================================================
void QRVModulationSlider::mouseEnter (const juce::MouseEvent&)
{
    if (isEnabled())
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    // modifierKeysChanged() ignores keys pressed while the pointer is elsewhere, so the Shift
    // state has to be read afresh on entry.
    mShiftDown = juce::ModifierKeys::currentModifiers.isShiftDown();
    setTooltip (_hasDepthDisplay() ? QRVSharedModTooltips::ModSliderDepthMod : QRVSharedModTooltips::ModSliderDepth);
}

void QRVModulationSlider::mouseExit (const juce::MouseEvent&)
{
    if (isEnabled())
        setMouseCursor (juce::MouseCursor::NormalCursor);

    // The open menu draws the pointer off the knob. The highlight must survive that; the menu's
    // callback releases it once the menu closes.
    if (! mIsShowingMenu)
        _unhighlight();
}

void QRVModulationSlider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    if (! isMouseOver() && ! mIsDragging)
        return;

    // Only Shift alters the drawing, by swapping which of the two depth rings is thick, so other
    // keys cause no repaint.
    if (modifiers.isShiftDown() != mShiftDown)
    {
        mShiftDown = modifiers.isShiftDown();
        repaint();
    }
}

void QRVModulationSlider::mouseDown (const juce::MouseEvent& event)
{
    const auto& mods = event.mods;
    // Ctrl stands for Command on Linux: Ctrl-click opens the menu like the right button.
    if ((mods.isRightButtonDown() && ! mods.isCommandDown()) || (mods.isLeftButtonDown() && mods.isCtrlDown()))
    {
        _showContextMenu (event);
        return;
    }

    auto* manager = _processor() != nullptr ? _processor()->getModulationManager() : nullptr;
    // On Linux a left press with Ctrl has already opened the menu above, so of the left and right
    // buttons only the right one with Ctrl can reach this test.
    if (mods.isCommandDown() && manager != nullptr && manager->mModMatrixEnabled)
        return;

    // Returns without calling the base class, so the press that toggles the polarity does not
    // begin a drag as well.
    if (manager != nullptr && onlyKeys (mods, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier))
    {
        manager->setModulationBipolar (mParameterIndex, mModulatorIndex, ! manager->isModulationBiPolar (mParameterIndex, mModulatorIndex));
        return;
    }

    juce::Slider::mouseDown (event);
}

void QRVModulationSlider::mouseDoubleClick (const juce::MouseEvent& event)
{
    auto* manager = _processor() != nullptr ? _processor()->getModulationManager() : nullptr;
    if (manager == nullptr)
        return;

    // The base class is not called for a double-click: it would only return the slider to 0, where
    // it rests anyway, and leave the stored amount and depth untouched.
    if (onlyKeys (event.mods, juce::ModifierKeys::altModifier))
    {
        manager->removeModulationConnection (mParameterIndex, mModulatorIndex, false);
        return;
    }

    if (! onlyKeys (event.mods, 0))
        return;

    _writeModProperty (QRVParamInfo::ModAmount, 0.0);
    _writeModProperty (QRVParamInfo::DepthModRange, 0.0);
}

//==============================================================================
void QRVModulationSlider::startedDragging()
{
    // The stored values are captured once per drag. valueChanged() adds the total offset to them
    // instead of adding steps to the current value, so a drag pushed past a limit and back
    // retraces its path. The silent setValue() keeps valueChanged() from running before the
    // captures are made.
    setValue (0.0, juce::dontSendNotification);
    mDragStartValue = (float) getValue();
    mDragStartAmount = (float) _readModProperty (QRVParamInfo::ModAmount);
    mDragStartDepth = (float) _readModProperty (QRVParamInfo::DepthModRange);
    mIsDragging = true;
}

void QRVModulationSlider::valueChanged()
{
    // Outside a drag there are no captured values that an offset could apply to.
    if (! mIsDragging)
        return;

    // The drag starts at 0, so this is the slider's value negated, and subtracting it below adds
    // the value. From a stored amount of 0.3, a slider value of 0.5 gives -0.5 here and writes
    // 0.8; a value of 1 would give 1.3 and is limited to 1.
    const auto difference = mDragStartValue - (float) getValue();
    // With a depth display a drag edits the depth range, with Shift held the amount; the key is
    // read at every change.
    if (_hasDepthDisplay() && ! juce::ModifierKeys::currentModifiers.isShiftDown())
        _writeModProperty (QRVParamInfo::DepthModRange, (double) juce::jlimit (-1.0f, 1.0f, mDragStartDepth - difference));
    else
        _writeModProperty (QRVParamInfo::ModAmount, (double) juce::jlimit (-1.0f, 1.0f, mDragStartAmount - difference));
}

void QRVModulationSlider::stoppedDragging()
{
    setValue (0.0, juce::dontSendNotification);
    mIsDragging = false;
    if (isMouseOver())
        return;

    // Must come before mShiftDown is cleared, because getModIDForCurrentState() reads that flag.
    // After a Shift drag on an unfocused M with a depth display, the reverse order would release
    // the depth modulator instead of M. The flag is cleared here because key changes go unnoticed
    // once the pointer is away.
    _unhighlight();
    mShiftDown = false;
}

//==============================================================================
void QRVModulationSlider::_showContextMenu (const juce::MouseEvent& event)
{
    // Set before the menu appears, so that the mouseExit() it causes already finds the flag.
    mIsShowingMenu = true;
    auto menu = _buildContextMenu();

    // A child of zero size at the click position makes the menu open there rather than along the
    // knob's edge. It is a member because it has to outlive this function; the callback deletes
    // it.
    mMenuAnchor = std::make_unique<juce::Component>();
    addAndMakeVisible (*mMenuAnchor);
    mMenuAnchor->setBounds (event.getPosition().x, event.getPosition().y, 0, 0);

    // The menu is asynchronous and the knob may be deleted while it is open. The safe pointer is
    // then null and the callback touches nothing.
    const juce::Component::SafePointer<QRVModulationSlider> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (mMenuAnchor.get()), [safeThis] (int result)
    {
        if (safeThis == nullptr)
            return;

        safeThis->_runMenuChoice (result);
        safeThis->mMenuAnchor.reset();
        safeThis->mIsShowingMenu = false;
        safeThis->_unhighlight();
    });
}

juce::String QRVModulationSlider::_sourceName() const
{
    auto* graph = _processor() != nullptr ? _processor()->getAudioGraphManagerInterface() : nullptr;
    auto* node = graph != nullptr ? graph->getNodeProcessor (modulationSourceNode) : nullptr;
    return node != nullptr ? node->getCustomizableDisplayName() : fallbackSourceName;
}

juce::PopupMenu QRVModulationSlider::_buildContextMenu()
{
    auto* manager = _processor()->getModulationManager();
    const bool isBipolar = (bool) _readModProperty (QRVParamInfo::ModBiPolar);
    const bool isBypassed = (bool) _readModProperty (QRVParamInfo::ModBypass);
    const bool hasDepth = _hasDepthDisplay();
    const auto depthModulator = QRVModulationViewHelpers::getDepthModulator (_processor(), mParameterIndex);
    const auto& withPanels = manager->mPanelState->mModulatorsWithPanel;
    const auto hasPanel = [&withPanels] (int modulator) { return std::find (withPanels.begin(), withPanels.end(), modulator) != withPanels.end(); };

    juce::PopupMenu menu;
    // Each toggle offers the opposite of the present state, and its id names the state to set. The
    // choice therefore writes a definite value and does not flip whatever is stored by then.
    menu.addItem (isBipolar ? setUnipolar : setBipolar, isBipolar ? "Set unipolar" : "Set bipolar");
    menu.addItem (isBypassed ? setActive : setBypassed, isBypassed ? "Set active" : "Set bypassed");
    menu.addSeparator();
    if (manager->mModMatrixEnabled)
    {
        menu.addItem (viewInModMatrix, "View in Mod Matrix");
        menu.addSeparator();
    }
    menu.addItem (removeConnection, "Remove: " + _sourceName());
    if (hasDepth)
        menu.addItem (removeDepthModulation, "Remove Depth Mod: " + _sourceName());
    else
        menu.addSubMenu ("Add depth mod", juce::PopupMenu(), true);

    // The separator repeats the conditions of the two entries below, so the menu does not end in a
    // bare line when neither modulator has a panel.
    if (hasPanel (mModulatorIndex) || (hasDepth && hasPanel (depthModulator)))
        menu.addSeparator();
    if (hasPanel (mModulatorIndex))
        menu.addItem (showModulatorPanel, "Show modulator panel");
    if (hasDepth && hasPanel (depthModulator))
        menu.addItem (showDepthModulatorPanel, "Show depth mod panel");
    return menu;
}

void QRVModulationSlider::_runMenuChoice (int result)
{
    auto* manager = _processor()->getModulationManager();
    auto* bus = _processor()->getMessageManagerInterface();
    const bool sourceExists = _processor()->getAudioGraphManagerInterface() != nullptr
                           && _processor()->getAudioGraphManagerInterface()->getNodeProcessor (modulationSourceNode) != nullptr;
    const auto depthModulator = QRVModulationViewHelpers::getDepthModulator (_processor(), mParameterIndex);

    switch (result)
    {
        case setBipolar:
        case setUnipolar:
            _writeModProperty (QRVParamInfo::ModBiPolar, result == setBipolar);
            break;
        case setBypassed:
        case setActive:
            // The property is written before the message goes out, so a listener that looks up the
            // bypass state in the tree finds the new value.
            _writeModProperty (QRVParamInfo::ModBypass, result == setBypassed);
            manager->sendConnectionBypassChangedMessage (mParameterIndex, mModulatorIndex);
            break;
        case viewInModMatrix:
            // The owner is held as a plain component; the parameter is selected only when that
            // owner is a knob container, and before the request to open the matrix is posted.
            if (auto* container = dynamic_cast<QRVKnobContainer*> (mOwner))
                container->setSelectedModMatrixParameter();
            if (bus != nullptr)
                bus->postMessage ("OPEN_MOD_MATRIX", {}, {}, {}, {});
            break;
        case removeConnection:
            manager->removeModulationConnection (mParameterIndex, mModulatorIndex, false);
            break;
        case removeDepthModulation:
            manager->removeDepthModulationConnection (mParameterIndex, depthModulator, mModulatorIndex, false);
            break;
        case showModulatorPanel:
        case showDepthModulatorPanel:
            if (sourceExists && bus != nullptr)
                bus->postMessage ("SHOW_MODULATOR_QUICK_VIEW", result == showModulatorPanel ? mModulatorIndex : depthModulator, 1, {}, {});
            break;
        default:
            // A dismissed menu arrives here as 0 and creates nothing. An id of 12 would connect
            // modulator 2, that is 12 less 10.
            if (result >= firstDepthModulator)
                manager->createDepthModulationConnection (mParameterIndex, mModulatorIndex, result - firstDepthModulator, false, false);
            break;
    }

    repaint();
}

//==============================================================================
bool QRVModulationSlider::isInterestedInDragSource (const SourceDetails& details)
{
    // Expects an array holding the text "modulation source" and then the modulator's index.
    // Anything else, such as a plain string, is refused before the index is read.
    const auto* description = details.description.getArray();
    if (description == nullptr || description->size() < 2 || (*description)[0].toString() != "modulation source")
        return false;

    auto* parameters = _processor()->getParameterManagerInterface();
    auto* parameter = parameters != nullptr ? parameters->getParameterForID (mParameterIndex) : nullptr;
    const int dragged = (*description)[1];
    // A modulator cannot drive the depth of its own connection, and a connection that already
    // shows a depth takes no second one. A parameter on node -1, the id used here for the
    // modulation source, is refused too.
    return dragged != mModulatorIndex && ! _hasDepthDisplay() && parameter != nullptr && parameter->getParamInfo().nodeID != -1
        && QRVModulationConnection::modulatorNodeTakesAssignments (_processor());
}

void QRVModulationSlider::itemDropped (const SourceDetails& details)
{
    const auto* description = details.description.getArray();
    // JUCE drops only what isInterestedInDragSource() accepted, so the index is normally present;
    // -1 is the fallback for a description without a second element.
    const int dragged = description != nullptr && description->size() > 1 ? (int) (*description)[1] : -1;
    _processor()->getModulationManager()->createDepthModulationConnection (mParameterIndex, mModulatorIndex, dragged, false, false);
}

void QRVModulationSlider::modulatorsHighlightStateChanged()
{
    repaint();
}

// No tree value is kept between drags: painting reads the properties each time.
void QRVModulationSlider::updateFromValueTree (const juce::Identifier&)
{
}

//==============================================================================
void QRVModulationSlider::paint (juce::Graphics& g)
{
    if (_hasDepthDisplay())
        _paintDepthRings (g);
    else
        _paintSingleRing (g);
}

void QRVModulationSlider::_paintSingleRing (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // A stroke lies half on each side of its path, so the bounds are inset by half the thickness.
    // At a width of 40 the stroke is 12 and the path 28 wide from 6, which puts the outer edge
    // exactly on the component's edge.
    const auto thickness = 0.3f * w;
    const auto colours = QRVModulationViewHelpers::getColourPair (_processor(), mParameterIndex, mModulatorIndex, false);
    const auto focused = QRVModulationViewHelpers::getFocusedModulator (_processor());
    const auto amount = (float) _readModProperty (QRVParamInfo::ModAmount);

    _paintRing (g, { thickness / 2.0f, thickness / 2.0f, w - thickness, h - thickness }, (amount + 1.0f) / 2.0f, thickness, 0.0f, 0.0f,
                (bool) _readModProperty (QRVParamInfo::ModBiPolar), colours[1], colours[0],
                focused == mModulatorIndex ? Colors::MONO_000 : Colors::MONO_300);
}

void QRVModulationSlider::_paintDepthRings (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto t = 0.18f * w;
    const bool isBipolar = _readModProperty (QRVParamInfo::ModBiPolar);
    const auto focused = QRVModulationViewHelpers::getFocusedModulator (_processor());
    const auto amount = (float) _readModProperty (QRVParamInfo::ModAmount);
    const auto depth = (float) _readModProperty (QRVParamInfo::DepthModRange);

    const auto outer = QRVModulationViewHelpers::getColourPair (_processor(), mParameterIndex, mModulatorIndex, false);
    // The thicker ring is the one a drag would edit: the outer ring, for the amount, with Shift
    // held, else the inner one for the depth. Only the stroke changes; the paths stay put, so the
    // rings do not jump when Shift is pressed.
    _paintRing (g, { t / 2.0f, t / 2.0f, w - t, h - t }, (amount + 1.0f) / 2.0f, mShiftDown ? t : 0.6f * t, 0.0f, 0.0f, isBipolar,
                outer[1], outer[0], focused == mModulatorIndex ? Colors::MONO_000 : Colors::MONO_300);

    const auto depthModulator = QRVModulationViewHelpers::getDepthModulator (_processor(), mParameterIndex);
    const auto inner = QRVModulationViewHelpers::getColourPair (_processor(), mParameterIndex, depthModulator, false);
    const auto t2 = 0.9f * t;
    // Keeps the rings apart at full thickness. At a width of 100, t is 18 and the outer ring
    // covers the first 18 pixels from the edge; the inner one starts at 21.6, leaving a gap of
    // 3.6.
    const auto offset = 1.2f * t;
    _paintRing (g, { 0.45f * t + offset, 0.45f * t + offset, w - t2 - 2.0f * offset, h - t2 - 2.0f * offset }, (depth + 1.0f) / 2.0f,
                mShiftDown ? 0.65f * t2 : t2, 0.0f, 0.0f, isBipolar, inner[1], inner[0],
                focused == depthModulator ? Colors::MONO_000 : Colors::MONO_300);
}

void QRVModulationSlider::_paintRing (juce::Graphics& g, juce::Rectangle<float> bounds, float value, float thickness, float, float,
                                      bool isBipolar, const juce::Colour& trackColour, const juce::Colour& valueColour,
                                      const juce::Colour& tickColour)
{
    const auto centre = bounds.getCentre();
    const auto rx = bounds.getWidth() / 2.0f;
    const auto ry = bounds.getHeight() / 2.0f;
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, rx, ry, 0.0f, ringStart, ringStart + ringSpan, true);
    g.setColour (trackColour);
    g.strokePath (track, stroke);

    // `value` runs from 0 to 1 with 0.5 at twelve o'clock. For 0.75 the end is 210 + 225 = 435
    // degrees, 75 past twelve; a bipolar arc then starts at 210 + 75 = 285, 75 before it. Below
    // 0.5 start and end change places, and at 0.5 the arc is empty.
    const auto end = ringStart + value * ringSpan;
    const auto start = isBipolar ? ringStart + (1.0f - value) * ringSpan : twelveOClock;
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, rx, ry, 0.0f, start, end, true);
    g.setColour (valueColour);
    g.strokePath (arc, stroke);

    // Only the part of the tick that crosses the ring's band shows.
    juce::Path band;
    stroke.createStrokedPath (band, track);
    juce::Path tick;
    tick.startNewSubPath (centre);
    // The line is a full ring width long, twice the radius, so that it surely crosses the band.
    // The cosine is subtracted because y grows downwards.
    tick.lineTo (centre.x + bounds.getWidth() * std::sin (end), centre.y - bounds.getWidth() * std::cos (end));
    // Restores the clip region on return; otherwise the second ring of _paintDepthRings() would be
    // clipped to the band of the first.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (band);
    g.setColour (tickColour);
    g.strokePath (tick, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
