/*
 * Connects a parameter to modulation by drag and drop and keeps an optional renderer in step with
 * the focused modulator. Binding registers the container with the parameter and the highlight
 * state; their callbacks lead to _refresh, which decides whether the renderer shows and lets it
 * update itself. Drops are filtered by isInterestedInDragSource and carried out by itemDropped. A
 * drop, if so configured, and a click both end in _openModMatrix, which needs a bound parameter.
 */
#include "ui/widgets/modulation/QRVModulationContainer.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/modulation/QRVModulationManager.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "ui/widgets/modulation/QRVModulationAssignmentDropdown.h"
#include "ui/widgets/modulation/QRVModulationRenderer.h"
#include "ui/widgets/modulation/QRVModulationSlider.h"
#include "ui/widgets/modulation/QRVModulationViewHelpers.h"

namespace
{
    const juce::String modulationSourceDescription { "modulation source" };
    const juce::String openModMatrixMessage { "OPEN_MOD_MATRIX" };

    QRVModulationManager* managerOf (QRVProcessorInterface* processorInterface)
    {
        return processorInterface != nullptr ? processorInterface->getModulationManager() : nullptr;
    }

    /** Whether a drag is under way in the nearest drag-and-drop container above the component. */
    bool isDragInProgressAbove (const juce::Component& component)
    {
        // JUCE takes a non-const component here; the cast serves only to search its parents.
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (const_cast<juce::Component*> (&component));
        return container != nullptr && container->isDragAndDropActive();
    }
}

QRVModulationContainer::QRVModulationContainer (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface),
      QRVModulationHighlightState::Listener (processorInterface),
      mModulationManager (managerOf (processorInterface))
{
    // The container itself takes no clicks but its children may. The hitTest override widens this
    // for Command and for drags.
    setInterceptsMouseClicks (false, true);

    // Highlight changes matter only while bound.
    if (auto* highlight = _highlightState())
        highlight->removeListener (this);
}

QRVModulationContainer::~QRVModulationContainer()
{
    if (mParameter != nullptr)
        mParameter->removeListener (this);

    mRenderer.reset();
    mOnDragHover = nullptr;
}

QRVModulationHighlightState* QRVModulationContainer::_highlightState() const
{
    // Null without a manager, so each caller checks before adding or removing itself.
    return mModulationManager != nullptr ? mModulationManager->mHighlightState.get() : nullptr;
}

//==============================================================================
void QRVModulationContainer::bindParameter (int parameterIndex)
{
    // Both registrations are dropped before anything else, so binding again, even to the same
    // parameter, does not leave the container listening to the old one.
    if (mParameter != nullptr)
        mParameter->removeListener (this);
    if (auto* highlight = _highlightState())
        highlight->removeListener (this);

    // Cleared before the lookup, so that -1, a missing parameter manager and an unknown index all
    // end unbound, with no listener added here.
    mParameter = nullptr;
    if (parameterIndex == -1)
        return;

    auto* parameters = _processor() != nullptr ? _processor()->getParameterManagerInterface() : nullptr;
    mParameter = parameters != nullptr ? parameters->getParameterForID (parameterIndex) : nullptr;
    if (mParameter == nullptr)
        return;

    mParameter->addListener (this);
    if (auto* highlight = _highlightState())
        highlight->addListener (this);

    // The renderer, its slider and its dropdown each hold their own copy of the index. All three
    // must be set before _refresh, because the renderer's update returns early while its index is
    // -1.
    if (mRenderer != nullptr)
    {
        const int index = mParameter->getParameterIndex();
        mRenderer->mParameterIndex = index;
        mRenderer->mModulationSlider->mParameterIndex = index;
        mRenderer->mModulationAssignmentDropdown->mParameterIndex = index;
    }

    _refresh();
}

void QRVModulationContainer::setRenderer (std::unique_ptr<QRVModulationRenderer> renderer)
{
    mRenderer = std::move (renderer);
    if (mRenderer == nullptr)
        return;

    // Added hidden: visibility is left to _refresh, which runs only for a bound container.
    addChildComponent (*mRenderer);
    mRenderer->setBounds (getLocalBounds());

    // A renderer given to a bound container takes its parameter at once.
    if (mParameter != nullptr)
        bindParameter (mParameter->getParameterIndex());
}

void QRVModulationContainer::_refresh()
{
    if (mParameter == nullptr || mRenderer == nullptr)
        return;

    const int parameterIndex = mParameter->getParameterIndex();
    const int focused = QRVModulationViewHelpers::getFocusedModulator (_processor());
    const bool modulatorFocused = focused != -1;
    // The connection is looked up only when a modulator is focused; -1 means none is, and the
    // renderer is hidden.
    const bool visible = modulatorFocused && QRVModulationViewHelpers::connectionExists (_processor(), parameterIndex, focused);

    mRenderer->setVisible (visible);
    // Runs for a hidden renderer too, so its slider lets go of a connection that is no longer
    // shown.
    mRenderer->updateModulationState();
}

//==============================================================================
bool QRVModulationContainer::hitTest (int x, int y)
{
    // JUCE finds the drop target under the pointer by hit testing, so during a drag the whole area
    // must answer or the control beneath would be found instead.
    if (juce::ModifierKeys::getCurrentModifiers().isCommandDown() || isDragInProgressAbove (*this))
        return true;

    // The rule of a component that takes no clicks itself: a visible child must take the point.
    return juce::Component::hitTest (x, y);
}

void QRVModulationContainer::mouseDown (const juce::MouseEvent&)
{
    // Command is not tested here; hitTest already keeps ordinary clicks away from the container's
    // own area.
    if (mParameter != nullptr)
        _openModMatrix();
}

void QRVModulationContainer::_openModMatrix()
{
    const auto area = getBoundsRelativeToEditor();
    // The parameter is used unchecked, so callers must make sure one is bound, as mouseDown and
    // itemDropped do. The selection is stored before the message is posted, so whoever handles the
    // message can already find it.
    if (mModulationManager != nullptr)
        mModulationManager->mMatrixState->setSelectedParameter (mParameter->getParameterIndex(), area, area);

    if (auto* bus = _processor() != nullptr ? _processor()->getMessageManagerInterface() : nullptr)
        bus->postMessage (openModMatrixMessage, {}, {}, {}, {});
}

void QRVModulationContainer::resized()
{
    if (mRenderer != nullptr)
        mRenderer->setBounds (getLocalBounds());
}

//==============================================================================
int QRVModulationContainer::_draggedModulator (const SourceDetails& details)
{
    // The expected description is an array of the marker text and the modulator index: "modulation
    // source" followed by 3 yields 3. Further elements are ignored.
    const auto* description = details.description.getArray();
    if (description == nullptr || description->size() < 2 || (*description)[0].toString() != modulationSourceDescription)
        return -1;

    return (int) (*description)[1];
}

bool QRVModulationContainer::isInterestedInDragSource (const SourceDetails& details)
{
    const int modulator = _draggedModulator (details);
    // A negative index covers foreign drags, for which _draggedModulator returns -1.
    if (mParameter == nullptr || mModulationManager == nullptr || modulator < 0)
        return false;

    // The manager has the last word on the pair. JUCE offers drops only to interested targets, and
    // itemDropped does not ask this again.
    return mModulationManager->isNewModConnectionAcceptable (mParameter->getParameterIndex(), modulator);
}

void QRVModulationContainer::itemDropped (const SourceDetails& details)
{
    const int modulator = _draggedModulator (details);
    if (mParameter == nullptr || mModulationManager == nullptr || modulator < 0)
        return;

    const int parameterIndex = mParameter->getParameterIndex();
    // The connection is made first, as the panel and the bipolar setting below refer to it by the
    // same parameter and modulator.
    mModulationManager->createModulationConnection (parameterIndex, modulator, false);
    mModulationManager->mPanelState->openModPanelFromConnectionIfPossible (parameterIndex, modulator);

    // Exactly Shift and Alt makes the connection bipolar; Command (Ctrl on Linux) does not count.
    const auto keys = juce::ModifierKeys::getCurrentModifiers();
    // The keys are read at the moment of the drop, so those held when the drag began do not count.
    if (keys.isShiftDown() && keys.isAltDown() && ! keys.isRightButtonDown())
        mModulationManager->setModulationBipolar (parameterIndex, modulator, true);

    if (mOpenModMatrixOnDrop)
        _openModMatrix();
}

void QRVModulationContainer::itemDragEnter (const SourceDetails&)
{
    if (mOnDragHover != nullptr)
        mOnDragHover (true);
}

void QRVModulationContainer::itemDragExit (const SourceDetails&)
{
    if (mOnDragHover != nullptr)
        mOnDragHover (false);
}

//==============================================================================
void QRVModulationContainer::parameterChanged (const juce::String&)
{
}

void QRVModulationContainer::modulatorConnectionChanged (const juce::String& parameterID, int)
{
    // The modulator index is ignored: a change to any connection of this parameter may affect the
    // focused one.
    if (mParameter != nullptr && parameterID == mParameter->getParameterID())
        _refresh();
}

void QRVModulationContainer::modulatorsHighlightStateChanged()
{
    if (mParameter != nullptr)
        _refresh();
}
