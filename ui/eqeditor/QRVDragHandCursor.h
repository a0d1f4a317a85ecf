#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The open hand shown over a point of the graph that can be dragged. It is drawn here rather
    than taken from juce::MouseCursor::DraggingHandCursor: on Linux JUCE 7.0.5 decodes that one
    from an embedded GIF, and its GIF decoder starts by reading two bytes before its buffer
    (juce_GIFLoader.cpp, GIFLoader::getCode), undefined behaviour that the sanitizer build reports.

    Share it through juce::SharedResourcePointer: the cursor is made when it is first shown and
    goes with its last holder, while the window system is still there to free it.

    Message thread only. */
class QRVDragHandCursor
{
public:
    QRVDragHandCursor() = default;

    /** The cursor, made on the first call (it needs the window system). */
    const juce::MouseCursor& getCursor();

    /** The 16 x 16 picture: a white hand outlined in black on a clear ground. */
    static juce::Image createImage();
    /** Where in the picture the pointer's position is: the palm's middle. */
    static juce::Point<int> getHotSpot() noexcept;

private:
    std::optional<juce::MouseCursor> mCursor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVDragHandCursor)
};
