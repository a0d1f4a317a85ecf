#pragma once

#include "engine/dsp/filters/QRVTiravo.h"
#include "engine/dsp/filters/QRVTiravo_DSPPath.h"
#include "engine/face/QRVTiravoNodeInterface.h"
#include "ui/eqeditor/QRVTiravoGraphResponse.h"
#include "ui/eqeditor/QRVTiravo_GraphFace.h"
#include "ui/eqeditor/QRVTiravo_UIPath.h"
#include "ui/eqeditor/model/QRVTiravoEditModel.h"
#include "ui/widgets/bases/QRVComponent.h"

#include <functional>
#include <memory>
#include <vector>

class QRVTiravo_UIControlBar;

/** The equaliser graph: the view of the editor's document (QRVTiravoEditModel).

    The model holds the path records, the selection, the Y scale (the gain range, 6, 18 or
    36 dB), the undo history and the editing rules; it hands every recorded state to the node
    through the node's face. The graph shows the records as filters on screen (QRVTiravo_UIPath),
    turns its own mouse gestures into the model's operations, and places its filters from the
    model's records whenever the model hands a state over. The points, paths and the control bar
    see the graph only through its face (QRVTiravo_GraphFace) and turn their gestures into the
    model's operations too. The graph rebuilds its filters from the node when it is sized, after a
    preset load (the panel calls updateFromModel) and inside every undo and redo: a filter whose
    record it shows already keeps its views, the others are built anew, and what it shows then is
    what building all of them anew shows.

    Coordinates: a point at (x, y) pixels of the W x H graph is the record (x / W, y / H); x = 0
    is 10 Hz and x = W is 22 kHz on the exponential axis, y = 0 is +G dB, H / 2 is 0 dB and H is
    -G dB, G the maximum gain of the Y scale. Points keep their gain within +-36 dB, outside the
    frame when the scale is smaller.

    Mouse on its empty area (Ctrl is Command on Linux):
    - double-click: a new filter, its type by the frequency clicked; on a segment of the selected
      filter, a morph point inserted there;
    - Ctrl-click with a filter selected: a point appended to that filter's chain;
    - click: the selection cleared.
    The right button on a point opens the filter menu (showFilterPopup), asynchronously; what is
    chosen there runs after every mouse handler has returned.

    Painting, bottom to top, clipped to a rounded outline: the grid (drawn once per size and Y
    scale at four times the graph's size, then blitted), the node's input and output spectra, each
    filter's response (filled while selected or under the mouse, in the solo colour while held
    with filter solo on), the combined response per channel (yellow left under white right, so a
    difference shows yellow) or the 0 dB line without filters, and the morph paths of the
    highlighted filters. The points paint themselves on top.

    Message thread only (the paint also on the OpenGL render thread). */
class QRVTiravoComponent : public QRVComponent,
                           public QRVTiravo_GraphFace,
                           private QRVTiravoEditModel::Listener
{
public:
    using QRVTiravoUndoData = QRVTiravo_UndoableAction::QRVTiravoUndoData;

    /** Finds the node by id through the graph manager and switches on the per-frame refresh. */
    QRVTiravoComponent (QRVProcessorInterface* processorInterface, int nodeID);
    ~QRVTiravoComponent() override;

    //==============================================================================
    /** Records the model's records as one undoable edit (none when they changed nothing) and hands
        them to the node: after a load, the node holds what the editor shows. */
    void updateToModel();
    /** Rebuilds the filters from the node's records (cleaned) and Y scale; a point held by the
        mouse is let go first, without recording. */
    void updateFromModel();
    /** A point is held by the mouse (or no longer): the node solos its filter meanwhile. */
    void setPointPressed (bool pressed);
    /** Selects a path and a point; either may be null. */
    void setCurrentSelection (QRVTiravo_UIPath* path, QRVTiravo_UIPointBase* point);
    /** Changes the gain range. fromUser: a choice in the Y-scale option, which keeps every point's
        gain and records one step when the range changes; otherwise the graph follows the node and
        records nothing. */
    void setCurrentYScale (QRVTiravo::DBYScale scale, bool fromUser);

    //==============================================================================
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void onVBlankCallback() override;

    /** Opens the filter menu of a point at the mouse, asynchronously. */
    void showFilterPopup (const juce::MouseEvent& event, QRVTiravo_UIPointBase* point);
    /** The filter menu of a point, as showFilterPopup shows it. */
    juce::PopupMenu createFilterMenu (QRVTiravo_UIPointBase* point) const;
    /** Carries out an item of a point's filter menu. */
    void performFilterMenuItem (QRVTiravo_UIPointBase* point, int itemID);
    /** Deletes a filter; the filter before it becomes selected. */
    void deletePath (QRVTiravo_UIPath* path);

    /** Steps the history back or forward as the control bar's buttons and Ctrl+Z, Ctrl+Shift+Z
        and Ctrl+Y do; nothing while a point is held. Whether a step was taken. */
    bool undo();
    bool redo();

    /** Listens for the undo keys on the window the graph is in, so that they work wherever the
        keyboard focus is in the editor, unless the focused view takes them itself (text). */
    void parentHierarchyChanged() override;

    //==============================================================================
    //==============================================================================
    // The face the filters' views and the control bar see.
    QRVTiravoEditModel& getEditModel() noexcept override { return mModel; }
    juce::Component& getGraphComponent() noexcept override { return *this; }
    QRVTiravoEditModel::Selection locate (const QRVTiravo_UIPointBase* point) const noexcept override;
    QRVTiravo_UIPointBase* getPointView (QRVTiravoEditModel::Selection at) const noexcept override;
    void select (QRVTiravoEditModel::Selection selection) override;
    void showFilterMenu (const juce::MouseEvent& event, QRVTiravo_UIPointBase* point) override { showFilterPopup (event, point); }

    //==============================================================================
    QRVTiravoNodeInterface* getNode() const noexcept { return mNode; }
    juce::UndoManager& getUndoManager() noexcept { return mModel.getUndoManager(); }
    /** The editor's document, which the graph shows. */
    QRVTiravoEditModel& getModel() noexcept { return mModel; }
    const QRVTiravoEditModel& getModel() const noexcept { return mModel; }
    int getNumPaths() const noexcept { return (int) mPaths.size(); }
    QRVTiravo_UIPath* getPath (int index) const noexcept;
    int indexOfPath (const QRVTiravo_UIPath* path) const noexcept override;
    QRVTiravo_UIPath* getSelectedPath() const noexcept { return mSelectedPath; }
    QRVTiravo_UIPointBase* getSelectedPoint() const noexcept { return mSelectedPoint; }
    QRVTiravo::DBYScale getYScale() const noexcept { return mModel.getYScale(); }
    /** The maximum gain in dB of the present Y scale: 6, 18 or 36. */
    float getMaxGain() const noexcept;
    const std::vector<QRVTiravo_DSPPath>& getCurrentPaths() const noexcept { return mModel.getPaths(); }
    /** The Morph parameter's normalised value as the node last read it (0 without a node). */
    float getMorphValue() const noexcept;
    /** The index that the node solos while filter solo is on: the selected filter's while a point
        is held, else -1. */
    int getSoloIndex() const noexcept;

    /** The control bar below the graph, which shows the selection; set before the graph is first
        sized. */
    void setControlBar (QRVTiravo_UIControlBar* controlBar);
    QRVTiravo_UIControlBar* getControlBar() const noexcept;
    /** The curves drawn behind the points, brought up to date every frame; null without a node. */
    const QRVTiravoGraphResponse* getResponse() const noexcept { return mResponse.get(); }
    /** The index of the filter under the mouse, -1 for none. */
    int getHoveredPathIndex() const noexcept { return mModel.getHoveredPath(); }
    /** Shows the selection in the control bar, when there is one. */
    void showSelectionInControlBar();
    /** The grid with its labels at four times the graph's size, as the last paint that needed it
        drew it; null before the first paint. */
    const juce::Image& getGridImage() const noexcept { return mGridImage; }
    /** The rounded outline every paint is clipped to; the graph's shadow takes it as its shape. */
    const juce::Path& getOutlinePath() const noexcept { return mOutlinePath; }

    /** Runs after every recorded edit (the panel's enablement check). */
    std::function<void()> mOnEditRecorded;

    /** A point of the graph is held by the mouse (as the model last handed over, or as
        setPointPressed sets it). */
    bool mIsPointPressed = false;
    /** The grid must be drawn anew (the scale or the size changed). */
    bool mGridNeedsRedraw = true;
    /** The Y scale of the last state handed over, so that a new one draws the grid anew. */
    QRVTiravo::DBYScale mHandedOverYScale = QRVTiravo::Scale18dB;

private:
    // The model's news.
    void editModelHandedOver (bool fromHistory) override;
    void editModelSelectionRestored() override;
    void editModelRecorded() override;
    void editModelYScaleFollowed (QRVTiravo::DBYScale nodeScale) override;

    /** The model's selection of a path and a point on screen. */
    QRVTiravoEditModel::Selection _selectionOf (const QRVTiravo_UIPath* path, const QRVTiravo_UIPointBase* point) const noexcept;
    /** Selects on screen what the model has selected. */
    void _showModelSelection();
    void _deleteAllPaths();
    QRVTiravo_UIPath* _createPath();
    /** Shows the records as filters all built anew would show them, with the model's selection:
        the filters whose views show their records already (a run from the first and one to the
        last) keep them, the others are built anew. */
    void _rebuildFromModel();
    /** Selects a path and a point after a rebuild, the filter points in the order a rebuild
        leaves them. */
    void _showRebuiltSelection (QRVTiravo_UIPath* path, QRVTiravo_UIPointBase* point);
    /** Brings the filter points (with their shadows) above the morph points in the order that a
        rebuild selecting the first filter and then the selection leaves them, moving only those
        out of that order. */
    void _orderFilterPoints();
    /** Which components of a wanted order may stay where they are: the most that stand in that
        order among the children from firstChild on. */
    std::vector<bool> _longestOrderedRun (const std::vector<juce::Component*>& order, int firstChild) const;
    /** Brings the filters on screen to the records in place (at each hand-over of the model):
        filters and points added or removed at the ends, every point placed from its record. */
    void _placeFromModel();
    /** Draws the frequency and gain lines with their labels into mGridImage, at four times the
        graph's size, for the present Y scale. */
    void _rebuildGridImage();
    /** Blits the grid, scaled to the pixel scale of the paint once per grid and scale. */
    void _drawGridImage (juce::Graphics& g);
    void _paintGridLines (juce::Graphics& g, int width4, int height4) const;
    void _paintGridLabels (juce::Graphics& g, int width4, int height4) const;
    void _paintSpectra (juce::Graphics& g) const;
    /** Draws the curves from mCurvesImage, drawn anew when what they show changed (the curves,
        the selection, the hover, the solo, the size or the pixel scale). */
    void _drawCurvesLayer (juce::Graphics& g);
    void _paintResponse (juce::Graphics& g) const;
    /** The colour of filter i's curve: the solo colour while it is held with filter solo on. */
    juce::Colour _responseColourFor (int index, int selectedIndex) const;
    void _paintMorphPath (juce::Graphics& g, const QRVTiravo_UIPath& path, int index) const;
    /** Asks the node's analysers to run while the graph shows, and withdraws when it does not. */
    void _setAnalysersActive (bool active);
    /** isShowing without its round trip to the window system at every frame: the views'
        visibility is looked at each time, whether the window is minimised four times a second. */
    bool _isOnScreen();
    /** Brings the curves up to date; whether they changed. */
    bool _refreshResponse();
    void _updateHoveredPath();
    /** The area that the spectra published since the last frame change (the flags cleared):
        where each new outline and the one it replaces lie; empty when none was published. */
    juce::Rectangle<int> _takeNewSpectra();
    /** Fills mFrameSignature with what the frame shows beyond the curves and spectra (hover,
        held point, solo, morph positions, a point being added at the mouse); whether it differs
        from the last frame's. */
    bool _frameSignatureChanged();
    void _listenForKeysOn (juce::Component* window);

    /** The undo and redo keys, heard on the graph's top-level component. */
    struct UndoKeys : juce::KeyListener
    {
        explicit UndoKeys (QRVTiravoComponent& graph) : mGraph (graph) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
        QRVTiravoComponent& mGraph;
    };

    QRVTiravoNodeInterface* mNode = nullptr;
    QRVTiravoEditModel mModel;
    /** Cleared by itself when the bar goes first. */
    SafePointer<QRVTiravo_UIControlBar> mControlBar;
    std::vector<std::unique_ptr<QRVTiravo_UIPath>> mPaths;
    QRVTiravo_UIPath* mSelectedPath = nullptr;
    QRVTiravo_UIPointBase* mSelectedPoint = nullptr;
    std::unique_ptr<QRVTiravoGraphResponse> mResponse;
    juce::Path mOutlinePath;
    juce::Image mGridImage;
    /** mGridImage at the pixel size of the last paint. */
    juce::Image mGridImageOnScreen;
    /** What the last frame showed besides curves and spectra, for skipping unchanged frames. */
    std::vector<float> mFrameSignature, mNextFrameSignature;
    /** The curves at the pixel size of the last paint, and what they showed. */
    juce::Image mCurvesImage;
    std::vector<float> mCurvesImageKey, mNextCurvesImageKey;
    /** Counts the rebuilds of the curves. */
    int mCurvesGeneration = 0;
    /** Counts the rebuilds of the filters from the records. */
    int mRebuildCount = 0;
    juce::uint32 mMinimisedCheckedAt = 0;
    bool mWindowMinimised = false;
    /** Where the input's and the output's spectra were drawn last. */
    juce::Rectangle<int> mSpectrumAreas[2];
    UndoKeys mUndoKeys { *this };
    SafePointer<juce::Component> mKeyWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravoComponent)
};
