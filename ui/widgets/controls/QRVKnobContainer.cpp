/*
 * Joins a knob, its labels, a modulation depth slider and an assignment dropdown into one control
 * for one parameter. Mouse events of the children arrive here as well, so the handlers look at the
 * event's component to tell the parts apart. Hovering, parameter changes and the frame callback
 * decide whether the label shows the name, the value or a modulated value; the frame callback also
 * switches between live drawing and a cached image. A container with a macro index broadcasts its
 * hovering and its value on the message bus, and containers whose slider shows that macro preview
 * the result in their label.
 */
#include "ui/widgets/controls/QRVKnobContainer.h"

#include "core/helpers/QRVMathHelpers.h"
#include "core/locator/QRVAnalyticsManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/modulation/QRVModulationManager.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/tooltips/QRVSharedModTooltips.h"
#include "ui/shell/QRVParameterOptionsPopupMenu.h"
#include "ui/widgets/modulation/QRVModulationViewHelpers.h"

namespace
{
    // The constructor subscribes to the first four names. The three custom modulation messages are
    // also posted from here, by macro containers, while the two matrix messages are just posted.
    const juce::String presetLoadFinished { "PRESET_LOAD_FINISHED" };
    const juce::String beginCustomModChanges { "BEGIN_CUSTOM_MOD_CHANGES" };
    const juce::String customModChanged { "CUSTOM_MOD_CHANGED" };
    const juce::String endCustomModChanges { "END_CUSTOM_MOD_CHANGES" };
    const juce::String openModMatrix { "OPEN_MOD_MATRIX" };
    const juce::String closeModMatrix { "CLOSE_MOD_MATRIX" };

    constexpr auto valueWithScaledModulation = QRVParameterLabel::ValueWithScaledModulation;
}

QRVKnobContainer::QRVKnobContainer (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface),
      QRVParameterControlBase (processorInterface),
      QRVModulationHighlightState::Listener (processorInterface),
      mParameterKnob (processorInterface, this)
{
    // Every press, hover and wheel on the knob and the labels reaches the container too.
    addMouseListener (this, true);

    for (const auto& name : { presetLoadFinished, beginCustomModChanges, customModChanged, endCustomModChanges })
        listenToMessage (name);

    mIsLockable = true;

    addAndMakeVisible (mParameterKnob);
    mParameterKnob.toBack();

    mParameterLabel = std::make_unique<QRVParameterLabel> (processorInterface);
    addChildComponent (*mParameterLabel);
    mPropertyLabel = std::make_unique<QRVPropertyLabel> (processorInterface);
    addChildComponent (*mPropertyLabel);

    mModulationSlider = std::make_unique<QRVModulationSlider> (processorInterface, this);
    addChildComponent (*mModulationSlider);
    mModulationAssignmentDropdown = std::make_unique<QRVModulationAssignmentDropdown> (processorInterface);
    mModulationAssignmentDropdown->setTooltip (QRVSharedModTooltips::ModConnectionDropdown);
    mModulationAssignmentDropdown->mViewInModMatrixCallback = [this] { setSelectedModMatrixParameter(); };
    addChildComponent (*mModulationAssignmentDropdown);

    // Must follow the creation of the labels, the slider and the dropdown: it leads to resized,
    // which uses them without null checks.
    setKnobStyle (RotaryGear);
    setWantsKeyboardFocus (false);

    // Read after setKnobStyle, which has put the skin in place. Later style changes leave the text
    // colours alone.
    const auto labelColour = mParameterKnob.getSkin()->getLabelColorLight();
    mParameterLabel->mTextColour = labelColour;
    mPropertyLabel->mTextColour = labelColour;

    setCallVBlankCallback (true);
}

QRVKnobContainer::~QRVKnobContainer()
{
    // Cleared before the parts go, so that no mouse event during the teardown runs the owner's
    // code.
    onMouseEnter = nullptr;
    onMouseExit = nullptr;
    removeMouseListener (this);
    // The dropdown's callback and the slider's listener entry point to this container, so both
    // parts are destroyed while it is still whole.
    mModulationAssignmentDropdown.reset();
    mModulationSlider.reset();
    mParameterLabel.reset();
    mPropertyLabel.reset();
}

//==============================================================================
void QRVKnobContainer::setKnobStyle (QRVParameterKnobStyle style)
{
    // Skins are compared by pointer: the steps below run only if the knob has really taken another
    // one.
    const auto* previousSkin = mParameterKnob.getSkin();
    mParameterKnob.setKnobStyle (style);
    auto* skin = mParameterKnob.getSkin();
    // A style without a skin changes nothing, the layout corrections included.
    if (skin == nullptr || skin == previousSkin)
        return;

    // Stored before setSize, because that can run resized, and _placeLabels reads the style.
    mKnobStyle = style;

    if (skin->hasFixedSize())
        setSize (skin->getKnobContainerSize().getWidth(), skin->getKnobContainerSize().getHeight());

    mParameterLabel->setVisible (skin->hasLabel());
    mPropertyLabel->setVisible (false);

    if (style == SliderHorizontalDryWet)
    {
        mParameterLabel->mCustomName = "Wet";
        mParameterLabel->update (mParameterLabel->mDisplayValueType, -1, 1.0f);
        mParameterLabel->setFont (skin->getLabelFont());
    }
    else
    {
        // Removes the "Wet" of the dry/wet style. It also drops a name set by the owner, so a
        // custom name has to be given after the style.
        mParameterLabel->mCustomName = {};
        mParameterLabel->update (mParameterLabel->mDisplayValueType, -1, 1.0f);
    }

    if (_isBound())
        updateDisplayedModulators();

    // setSize calls resized only when the size changes, so the layout is run here in any case:
    // another skin may have the same size.
    resized();

    // A still control is drawn from its cached image from the start, not only after its first move.
    if (! mIsAnimating)
        _endAnimation();
}

void QRVKnobContainer::resized()
{
    auto* skin = mParameterKnob.getSkin();
    if (skin == nullptr || mIsLayingOut)
        return;

    // setBounds below calls resized again when the size changes. The flag makes that inner call
    // return at once, and the outer one goes on with the new size.
    const juce::ScopedValueSetter<bool> layingOut (mIsLayingOut, true);
    for (auto* label : { static_cast<juce::Label*> (mParameterLabel.get()), static_cast<juce::Label*> (mPropertyLabel.get()) })
    {
        if (label->getFont() != skin->getLabelFont())
            label->setFont (skin->getLabelFont());
        if (label->getJustificationType().getFlags() != skin->getLabelJustification())
            label->setJustificationType (skin->getLabelJustification());
    }

    mModulationSlider->setBounds (skin->getModSliderBounds());
    mModulationAssignmentDropdown->setBounds (skin->getModDropdownBounds());

    if (skin->hasFixedSize() && ! mKeepOwnSize)
    {
        // The skin's size, centred where the owner put the container.
        const auto before = getBounds();
        const auto size = skin->getKnobContainerSize();
        // A container at x = 10 and 100 wide has its centre at 60; a skin 60 wide puts it at x =
        // 30. Repeating the step gives 30 again, so the container does not creep with each layout.
        const auto centre = juce::Point<int> (before.getX() + before.getWidth() / 2, before.getY() + before.getHeight() / 2);
        setBounds (centre.x - size.getWidth() / 2, centre.y - size.getHeight() / 2, size.getWidth(), size.getHeight());
    }

    // Comes after the container has its final size and before the labels, which may be centred on
    // the knob.
    mParameterKnob.setBounds (skin->getParameterKnobBounds());
    _placeLabels();
}

void QRVKnobContainer::_placeLabels()
{
    auto* skin = mParameterKnob.getSkin();
    const auto knob = mParameterKnob.getBounds();
    // The skin gives the label width as a share of the container: 0.8 of 100 pixels is 80.
    const int width = (int) (skin->getLabelWidth() * (float) getWidth());
    // A label Y of 0 means that the skin names no row. The label then starts 20 pixels above the
    // bottom and is 16 high: y = 70 in a container 90 high.
    const bool ownRow = skin->getLabelY() != 0;
    juce::Rectangle<int> area (0, ownRow ? skin->getLabelY() : getHeight() - 20, width, ownRow ? 14 : 16);

    // Layout 1 centres the label on the knob and 0 on the container; any other number leaves it at
    // the left edge.
    if (skin->getLabelLayout() == 1)
        area.setX (knob.getX() + knob.getWidth() / 2 - width / 2);
    else if (skin->getLabelLayout() == 0)
        area.setX (getWidth() / 2 - width / 2);

    // The mini styles move the label 4 pixels down and take 3 off its height, so y = 70 and height
    // 16 become 74 and 13. The dry/wet slider discards the computed area: in a container 160 wide
    // its label spans x = 101 to 136.
    if (mKnobStyle == RotaryLightSteelMini || mKnobStyle == RotaryDarkSteelMini)
        area = area.withY (area.getY() + 4).withHeight (area.getHeight() - 3);
    else if (mKnobStyle == SliderHorizontalDryWet)
        area = { getWidth() - 59, 2, 35, getHeight() - 6 };

    // Both labels get the same place; setKnobStyle hides the property label and shows the other if
    // the skin has one.
    mPropertyLabel->setBounds (area);
    mParameterLabel->setBounds (area);
}

void QRVKnobContainer::paint (juce::Graphics& g)
{
    if (mBackdropColour.isTransparent())
        return;

    g.setColour (mBackdropColour);
    if (mModulationSlider->isVisible())
    {
        // The backdrop reaches 4 pixels beyond the slider on each side: a slider 40 wide gets an
        // ellipse 48 wide.
        const auto around = mModulationSlider->getBounds().toFloat().expanded (4.0f);
        g.fillEllipse (around.withSize (juce::jmax (0.0f, around.getWidth()), juce::jmax (0.0f, around.getHeight())));
    }

    if (mModulationAssignmentDropdown->isVisible())
    {
        // The path is in the dropdown's own coordinates, so it is moved by the dropdown's position
        // to be drawn here.
        const auto outline = mModulationAssignmentDropdown->mArrowPath.createPathWithRoundedCorners (0.0f);
        const auto placed = juce::AffineTransform::translation (mModulationAssignmentDropdown->getPosition().toFloat());
        g.fillPath (outline, placed);
        // Half of the 8-pixel stroke falls outside the outline, which gives the same 4-pixel rim
        // as around the slider.
        g.strokePath (outline, juce::PathStrokeType (8.0f), placed);
    }
}

void QRVKnobContainer::enablementChanged()
{
    // Changes just the look; the hover handlers and the frame callback ask _isDisabledHere for
    // themselves.
    setAlpha (isEnabled() ? 1.0f : 0.75f);
}

//==============================================================================
void QRVKnobContainer::connectedParameterChanged()
{
    // The knob, the label and the dropdown each keep their own parameter index, so a new binding
    // has to be handed to all three.
    mParameterKnob.connectToParameter (mParameterIndex);
    mParameterLabel->connectToParameter (mParameterIndex);
    mModulationAssignmentDropdown->mParameterIndex = mParameterIndex;
    updateDisplayedModulators();
    _show (QRVParameterLabel::Name);
}

void QRVKnobContainer::updateFromParameter (float, float)
{
    mParameterKnob.repaint();
    // The container's hover test includes its children, so the slider and the dropdown are taken
    // out again: being over them does not count as being over the knob.
    const bool overTheControl = _isMouseOverOrDragging() && ! mModulationSlider->isMouseOver (true)
                             && ! mModulationAssignmentDropdown->isMouseOver (true) && ! _isLabelBeingEdited();
    // While hovered the frame callback keeps showing the value.
    if (! overTheControl)
        _show (QRVParameterLabel::Name);

    // Sends the macro index, the knob's value and the display type. The empty fourth value
    // addresses the message to whichever parameters the macro's depth is shown for.
    if (mMacroIndex >= 0)
        if (auto* bus = _processor()->getMessageManagerInterface())
            bus->postMessage (customModChanged, mMacroIndex, mParameterKnob.getValue(), (int) valueWithScaledModulation, {});
}

void QRVKnobContainer::updateDisplayedModulators()
{
    if (! _isBound())
        return;

    // A modulator is shown only if it has the focus and a depth to display for this parameter; -1
    // stands for none.
    const auto focused = QRVModulationViewHelpers::getFocusedModulator (_processor());
    const bool connected = QRVModulationViewHelpers::hasDepthDisplay (_processor(), mParameterIndex, focused);
    const auto shown = connected ? focused : -1;
    // Highlight changes call this often; when the same modulator stays shown, the slider keeps its
    // binding.
    if (mModulationSlider->mModulatorIndex == shown)
        return;

    // The old binding ends before the index changes, whether the slider is then hidden or bound to
    // another modulator.
    mModulationSlider->disconnectFromNodes();
    mModulationSlider->mModulatorIndex = shown;
    if (shown < 0)
    {
        mModulationSlider->setVisible (false);
        mModulationAssignmentDropdown->setVisible (false);
        return;
    }

    // A JUCE listener list holds a listener once, so adding it again at each rebinding does not
    // double the callbacks.
    mModulationSlider->addListener (this);
    mModulationSlider->mParameterIndex = mParameterIndex;
    const auto& info = mParameter->getParamInfo();
    // The depth is a property of the parameter's own node, and its name is derived from the
    // modulator. The slider is bound to that property, not to the parameter.
    mModulationSlider->setNodePropertyID (info.nodeID, info.getModIdentifier (QRVParamInfo::ModAmount, shown));
    mModulationSlider->setVisible (true);
    mModulationAssignmentDropdown->setVisible (false);
}

void QRVKnobContainer::modulatorsHighlightStateChanged()
{
    updateDisplayedModulators();
}

//==============================================================================
bool QRVKnobContainer::_comesFrom (const juce::MouseEvent& event, const juce::Component* component)
{
    // Presses on nested children count as well. A null component never matches, so callers may
    // pass the result of a failed cast straight in.
    return component != nullptr && (event.eventComponent == component || component->isParentOf (event.eventComponent));
}

bool QRVKnobContainer::_isDisabledHere() const
{
    return ! isEnabled();
}

bool QRVKnobContainer::_isLabelBeingEdited() const
{
    return mParameterLabel->isBeingEdited();
}

bool QRVKnobContainer::_isMouseOverOrDragging() const
{
    return isMouseOverOrDragging (true);
}

void QRVKnobContainer::_show (QRVParameterLabel::DisplayValueType type)
{
    mParameterLabel->update (type, -1, 1.0f);
}

void QRVKnobContainer::_showValueWithModulation()
{
    mParameterLabel->update (QRVParameterLabel::ValueWithModulation, mModulationSlider->mModulatorIndex, 1.0f);
}

void QRVKnobContainer::mouseEnter (const juce::MouseEvent& event)
{
    if (_isDisabledHere())
        return;

    // The randomisation control's declared type need not be a component, hence the cast; without a
    // control the result is null.
    auto* randomisation = dynamic_cast<juce::Component*> (mRandomisationControl);
    // The special parts are tested first: the slider lies inside the container, so the general
    // hover test below would be true for it too.
    if (_comesFrom (event, randomisation))
        _show (QRVParameterLabel::RandomAmount);
    else if (event.eventComponent == mModulationSlider.get())
        _showValueWithModulation();
    else if (isMouseOver (true) && ! _isLabelBeingEdited())
        _show (QRVParameterLabel::Value);

    _macroOnEnter (event);
    if (onMouseEnter != nullptr)
        onMouseEnter();
}

void QRVKnobContainer::mouseExit (const juce::MouseEvent& event)
{
    if (_isDisabledHere())
        return;

    // Leaving the slider or the randomisation control brings the name back at once; if the mouse
    // goes on to the knob, the enter event that follows shows the value. For the other parts the
    // name returns only after the mouse has left the whole container and the knob is not being
    // dragged, since exits also arrive when moving between children.
    if (_comesFrom (event, dynamic_cast<juce::Component*> (mRandomisationControl)) || event.eventComponent == mModulationSlider.get())
        _show (QRVParameterLabel::Name);
    else if (! isMouseOver (true) && ! _isLabelBeingEdited() && ! mParameterKnob.isMouseOverOrDragging())
        _show (QRVParameterLabel::Name);

    _macroOnExit (event);
    if (onMouseExit != nullptr)
        onMouseExit();
}

// A press on the component with the id "ModSlider" does not open the container's options.
bool QRVKnobContainer::_opensParameterOptions (const juce::MouseEvent& event) const
{
    // Ctrl is Command on Linux, so the secondary click is the right button without it.
    return event.mods.isRightButtonDown() && ! event.mods.isCommandDown() && event.eventComponent->getComponentID() != "ModSlider";
}

void QRVKnobContainer::mouseDown (const juce::MouseEvent& event)
{
    // Runs before the tests below, so a right press on a macro's knob selects the macro before its
    // options open.
    _macroOnDown (event);
    if (_comesFrom (event, dynamic_cast<juce::Component*> (mRandomisationControl)) || _isDisabledHere())
        return;

    if (_opensParameterOptions (event))
    {
        QRVParameterOptionsPopupMenu options (this, true);
        options.showAt (this, event);
        repaint();
        return;
    }

    // The counterpart of _macroOnDown for containers without a macro: it returns at once if there
    // is a macro index.
    _matrixOnDown (event);
}

void QRVKnobContainer::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (! _isBound() || event.eventComponent != &mParameterKnob)
        return;

    const auto& mods = event.mods;
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown() || mods.isRightButtonDown())
        return;

    // The knob's own double-click has already returned it to the default inside a gesture; a
    // second write would tell the host twice. The knob stores the default's position, whose
    // mapped value may come back off the default by a rounding (the gains' 0 dB as -1.4e-6), so
    // the positions are compared. A reset still owed is a gesture of its own.
    const auto& mapping = mParameter->getCurrentMapping();
    // On a linear range from -60 to 12 with the default 0 this is 60 / 72, about 0.833.
    const auto defaultPosition = (float) QRVMathHelpers::normalisedFromMapped (mapping.mRange, mapping.mDefaultValue);
    if (mParameter->getValue() == defaultPosition)
        return;

    mParameter->beginChangeGesture();
    mParameter->setMappedValueIgnoringListenerNotifyingHost (mapping.mDefaultValue, nullptr);
    mParameter->endChangeGesture();
}

void QRVKnobContainer::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The knob has already used this wheel movement for its value; passing it on would scroll the
    // view around it as well.
    if (_comesFrom (event, &mParameterKnob) && mParameterKnob.isScrollWheelEnabled())
        return;

    // This override replaces JUCE's own forwarding to the parent, so the event is passed on by
    // hand to the nearest enabled ancestor, in that ancestor's coordinates. Without it a scrolling
    // view would stand still under the control.
    for (auto* ancestor = getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
    {
        if (! ancestor->isEnabled())
            continue;

        ancestor->mouseWheelMove (event.getEventRelativeTo (ancestor), wheel);
        return;
    }
}

//==============================================================================
void QRVKnobContainer::onVBlankCallback()
{
    if (_isDisabledHere())
        return;

    // A still control costs a comparison: asking whether it is on screen is a round trip to the
    // window system, made only when something is to be done.
    const bool changed = _isBound() && _liveValuesChanged (false);
    if (! changed && ! mIsAnimating)
        return;

    if (! isShowing())
        return;

    // The first frame without a change ends the animation and returns to the cached image.
    if (! changed)
    {
        _endAnimation();
        return;
    }

    // Now that the change will be drawn, the randomisation value is stored; otherwise the next
    // frame would find the same difference again.
    _liveValuesChanged (true);
    if (! mIsAnimating)
        _beginAnimation();

    mParameterKnob.repaintAnimatedComponents();
    mModulationSlider->repaint();
    // A macro's preview stays in the label; without the flag the plain value would overwrite it on
    // the next moving frame.
    if (! mIsShowingMacroValue && _isMouseOverOrDragging() && ! mModulationSlider->isMouseOver (true)
        && ! mModulationAssignmentDropdown->isMouseOver (true) && ! _isLabelBeingEdited())
        _show (QRVParameterLabel::Value);

    if (auto* randomisation = dynamic_cast<juce::Component*> (mRandomisationControl))
        randomisation->repaint();
}

bool QRVKnobContainer::_liveValuesChanged (bool remember)
{
    auto* parameters = _processor()->getParameterManagerInterface();
    if (mRandomisationControl != nullptr)
    {
        const auto live = parameters->getLiveParameterValue (mRandomisationControl->getParameterIndex());
        if (live != mLastRandomisationValue)
        {
            if (remember)
                mLastRandomisationValue = live;
            return true;
        }
    }

    // The knob's side of the comparison lives in its paintable state, so `remember` has no effect
    // on it.
    return mParameterKnob.getPaintableState().mLiveValue != parameters->getLiveParameterValue (mParameterIndex);
}

void QRVKnobContainer::_beginAnimation()
{
    // A cached image would have to be redrawn for each moving frame, so the cache is off while
    // values change.
    setBufferedToImage (false);
    mIsAnimating = true;
}

void QRVKnobContainer::_endAnimation()
{
    // The skin decides whether a still control is cached; without a skin it is not.
    setBufferedToImage (mParameterKnob.getSkin() != nullptr && mParameterKnob.getSkin()->shouldBufferToImage());
    mIsAnimating = false;
}

//==============================================================================
bool QRVKnobContainer::isInterestedInDragSource (const SourceDetails& details)
{
    // A modulation source is described by an array of the tag and the modulator's index, such as {
    // "modulation source", 3 }. Other drags are refused before the modulation manager is asked.
    const auto* description = details.description.getArray();
    if (description == nullptr || description->size() < 2 || (*description)[0].toString() != "modulation source")
        return false;

    auto* manager = _processor()->getModulationManager();
    return manager != nullptr && manager->isNewModConnectionAcceptable (mParameterIndex, (int) (*description)[1]);
}

void QRVKnobContainer::itemDropped (const SourceDetails& details)
{
    const auto* description = details.description.getArray();
    auto* manager = _processor()->getModulationManager();
    // The tag is not tested again, because JUCE drops only on targets that declared interest; the
    // size is, as the index is read next.
    if (description == nullptr || description->size() < 2 || manager == nullptr)
        return;

    const int modulator = (*description)[1];
    // The connection has to exist before the panel can open for it and before it can be made
    // bipolar.
    manager->createModulationConnection (mParameterIndex, modulator, false);
    manager->mPanelState->openModPanelFromConnectionIfPossible (mParameterIndex, modulator);

    // A drop brings no mouse event, so the keys are read from the current state. Shift and Alt
    // together make the new connection bipolar.
    const auto mods = juce::ModifierKeys::currentModifiers;
    if (mods.isShiftDown() && mods.isAltDown() && ! mods.isCtrlDown() && ! mods.isRightButtonDown())
        manager->setModulationBipolar (mParameterIndex, modulator, true);
}

void QRVKnobContainer::sliderValueChanged (juce::Slider*)
{
    _showValueWithModulation();
}

void QRVKnobContainer::sliderDragStarted (juce::Slider*)
{
    _showValueWithModulation();
}

void QRVKnobContainer::sliderDragEnded (juce::Slider*)
{
    // Ends a macro preview, so the frame callback may show the plain value again.
    mIsShowingMacroValue = false;
}

//==============================================================================
void QRVKnobContainer::messageReceived (const QRVMessage* message)
{
    const auto& name = message->mName;
    if (name == presetLoadFinished)
    {
        // The loaded preset may bring other modulation connections, so the slider is checked
        // again.
        updateDisplayedModulators();
    }
    else if (name == beginCustomModChanges || name == customModChanged)
    {
        // If macro 2 moves to 0.4, the message carries 2, 0.4, the display type and a void fourth
        // value, and every container whose visible slider shows modulator 2 previews it. A fourth
        // value of 17 would limit it to the container of parameter 17.
        const bool forThisParameter = message->mValue4.isVoid() || (int) message->mValue4 == mParameterIndex;
        if (mModulationSlider->isVisible() && (int) message->mValue1 == mModulationSlider->mModulatorIndex && forThisParameter)
        {
            mParameterLabel->update ((QRVParameterLabel::DisplayValueType) (int) message->mValue3, (int) message->mValue1,
                                     (float) (double) message->mValue2);
            mIsShowingMacroValue = true;
        }
    }
    else if (name == endCustomModChanges && mIsShowingMacroValue)
    {
        // The end message names no macro, so the container's own flag tells whether it has a
        // preview to take back.
        mIsShowingMacroValue = false;
        _show (QRVParameterLabel::Name);
    }
}

//==============================================================================
void QRVKnobContainer::_macroOnEnter (const juce::MouseEvent& event)
{
    // A negative index marks a container without a macro. Of a macro's parts just the knob and the
    // parameter label start the preview, so hovering its slider or dropdown does not.
    if (mMacroIndex < 0 || ! (_comesFrom (event, &mParameterKnob) || _comesFrom (event, mParameterLabel.get())))
        return;

    // Carries the current value, so the previews appear on hovering, before the macro has moved.
    if (auto* bus = _processor()->getMessageManagerInterface())
        bus->postMessage (beginCustomModChanges, mMacroIndex, mParameterKnob.getValue(), (int) valueWithScaledModulation, {});
}

void QRVKnobContainer::_macroOnExit (const juce::MouseEvent& event)
{
    if (mMacroIndex < 0 || ! (_comesFrom (event, &mParameterKnob) || _comesFrom (event, mParameterLabel.get())))
        return;

    _processor()->getModulationManager()->mHighlightState->unhighlightModulator (mMacroIndex);
    if (auto* bus = _processor()->getMessageManagerInterface())
        bus->postMessage (endCustomModChanges, {}, {}, {}, {});
}

void QRVKnobContainer::_macroOnDown (const juce::MouseEvent& event)
{
    if (mMacroIndex < 0 || ! (_comesFrom (event, &mParameterKnob) || _comesFrom (event, mParameterLabel.get())))
        return;

    auto* manager = _processor()->getModulationManager();
    manager->mHighlightState->setSelectedModulator (mMacroIndex);
    if (auto* analytics = _processor()->getAnalyticsManagerInterface())
        analytics->pushEditEvent (QRVCreationEditType::MacroEdit);

    auto& matrix = *manager->mMatrixState;
    if (! event.mods.isCommandDown())
    {
        // A plain press moves the matrix selection to this macro only if the matrix already has a
        // modulator selected or is set to follow knob clicks.
        if (matrix.getSelectedModulator() != -1 || matrix.mSelectOnKnobClick)
            setSelectedMacro();
        return;
    }

    if (! manager->mModMatrixEnabled)
        return;

    auto* bus = _processor()->getMessageManagerInterface();
    // A Command press works as a switch: on the macro already selected it closes the matrix, on
    // another it selects and opens.
    if (matrix.getSelectedModulator() == mMacroIndex)
    {
        bus->postMessage (closeModMatrix, {}, {}, {}, {});
        return;
    }
    // Selected before the open message goes out, so the matrix has its macro when it opens.
    setSelectedMacro();
    bus->postMessage (openModMatrix, {}, {}, {}, {});
}

void QRVKnobContainer::_matrixOnDown (const juce::MouseEvent& event)
{
    auto* manager = _processor()->getModulationManager();
    if (manager == nullptr || ! manager->mModMatrixEnabled || ! event.mods.isCommandDown() || mMacroIndex >= 0)
        return;

    // A parameter that cannot be modulated has no place in the matrix, so the press does nothing
    // more.
    if (! _isBound() || ! mParameter->getParamInfo().isModulatable)
        return;

    auto* bus = _processor()->getMessageManagerInterface();
    // The same switch as for macros, keyed on the selected parameter.
    if (manager->mMatrixState->getSelectedParameter() == mParameterIndex)
    {
        bus->postMessage (closeModMatrix, {}, {}, {}, {});
        return;
    }
    setSelectedModMatrixParameter();
    bus->postMessage (openModMatrix, {}, {}, {}, {});
}

void QRVKnobContainer::setSelectedMacro()
{
    // Outlines the macro's indicator for the matrix; without an indicator the path stays empty.
    juce::Path indicator;
    if (auto* macroIndicator = dynamic_cast<QRVComponent*> (mMacroIndicator))
        indicator.addEllipse (macroIndicator->getBoundsRelativeToEditor());
    else if (mMacroIndicator != nullptr)
        indicator.addEllipse (mMacroIndicator->getBounds().toFloat());

    _processor()->getModulationManager()->mMatrixState->setSelectedModulator (mMacroIndex, getBoundsRelativeToEditor(), indicator);
}

juce::Rectangle<float> QRVKnobContainer::_correctedBounds (juce::Rectangle<float> bounds, bool knobRow) const
{
    // In the calls below the size changes by twice the shift, the other way, so the centre stays
    // put: grow (-2, 4) turns y = 10 and height 20 into 8 and 24.
    const auto grow = [&bounds] (float dy, float dh) { bounds = bounds.withY (bounds.getY() + dy).withHeight (juce::jmax (0.0f, bounds.getHeight() + dh)); };
    // narrow (24, -48) turns x = 0 and width 100 into 24 and 52. A width under 48 would become
    // negative and is held at 0.
    const auto narrow = [&bounds] (float dx, float dw) { bounds = bounds.withX (bounds.getX() + dx).withWidth (juce::jmax (0.0f, bounds.getWidth() + dw)); };

    // The container's rectangle is corrected in height, the knob's in width; styles not named here
    // pass through unchanged.
    if (! knobRow)
    {
        if (mKnobStyle == SliderHorizontalLarge)
            grow (-2.0f, 4.0f);
        else if (mKnobStyle == SliderHorizontalTiny)
            grow (-4.0f, 8.0f);
        else if (mKnobStyle == SliderHorizontalDryWet)
            grow (-5.0f, 10.0f);
        return bounds;
    }

    if (mKnobStyle == RotaryGear)
        narrow (24.0f, -48.0f);
    else if (mKnobStyle == SliderHorizontalLarge)
        narrow (6.0f, -12.0f);
    else if (mKnobStyle == SliderHorizontalDryWet)
        narrow (22.0f, -44.0f);
    return bounds;
}

void QRVKnobContainer::setSelectedModMatrixParameter()
{
    const auto inEditor = getBoundsRelativeToEditor();
    // The knob's bounds are relative to the container, so the container's place in the editor is
    // added: a knob at (5, 10) in a container at (100, 50) lies at (105, 60).
    const auto knob = mParameterKnob.getBounds().toFloat() + inEditor.getPosition();
    _processor()->getModulationManager()->mMatrixState->setSelectedParameter (mParameterIndex, _correctedBounds (inEditor, false),
                                                                             _correctedBounds (knob, true));
}
