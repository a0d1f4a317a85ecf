#pragma once

#include "core/modulation/QRVModulationHighlightState.h"
#include "core/parameters/QRVParameter.h"
#include "ui/widgets/bases/QRVComponent.h"

#include <functional>
#include <memory>

class QRVModulationManager;
class QRVModulationRenderer;

/** A transparent modulation drop zone laid over a parameter control (the value read-out owns one
    over its whole area). Bound to a parameter, it takes a dropped modulation source as a new
    connection to the parameter, and a Command-click selects the parameter in the modulation
    matrix and asks for the matrix to open. It follows the parameter's connection changes and the
    highlight, showing its optional renderer only while the focused modulator's connection exists.

    Outside a drag and without Command it takes no clicks, so the control beneath works as usual.
    On Linux Command is Ctrl; a drop reads Shift and Alt (and the right button), and Ctrl does not
    matter there, being Command.

    Message thread only. */
class QRVModulationContainer : public QRVComponent,
                               public juce::DragAndDropTarget,
                               public QRVParameter::Listener,
                               public QRVModulationHighlightState::Listener
{
public:
    explicit QRVModulationContainer (QRVProcessorInterface* processorInterface);
    ~QRVModulationContainer() override;

    /** Binds to the parameter at the index, or unbinds with -1; a binding replaces the previous. */
    void bindParameter (int parameterIndex);
    /** Gives the container a renderer (or none), laid over its whole area. */
    void setRenderer (std::unique_ptr<QRVModulationRenderer> renderer);
    QRVModulationRenderer* getRenderer() const noexcept { return mRenderer.get(); }
    QRVParameter* getParameter() const noexcept { return mParameter; }

    //==============================================================================
    /** Over the whole area while Command is held or a drag is under way; otherwise only where a
        child takes the point. */
    bool hitTest (int x, int y) override;
    /** Selects the parameter in the matrix and asks for the matrix; unbound, nothing. */
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;

    void parameterChanged (const juce::String& parameterID) override;
    void modulatorConnectionChanged (const juce::String& parameterID, int modulatorIndex) override;
    void modulatorsHighlightStateChanged() override;

    //==============================================================================
    /** Called with true when a drag enters and false when it leaves; the owner may set it. */
    std::function<void (bool)> mOnDragHover;
    QRVModulationManager* const mModulationManager;
    /** After a drop, also select the parameter in the matrix and open it. */
    bool mOpenModMatrixOnDrop = false;

private:
    QRVProcessorInterface* _processor() const noexcept { return QRVComponent::mProcessorInterface; }
    /** Shows the renderer while the focused modulator's connection exists. Only while bound. */
    void _refresh();
    /** Selects the parameter in the matrix state with the container's area in the editor and
        posts "OPEN_MOD_MATRIX". */
    void _openModMatrix();
    QRVModulationHighlightState* _highlightState() const;
    /** The dragged modulator, or -1 for a description that is not a modulation source. */
    static int _draggedModulator (const SourceDetails& details);

    QRVParameter* mParameter = nullptr;
    std::unique_ptr<QRVModulationRenderer> mRenderer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVModulationContainer)
};
