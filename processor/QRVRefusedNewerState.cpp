/*
 * Holds one refused plug-in state and decides at each save whether the host gets it back or the
 * instance's own chunk. The choice compares the state text given at the save with the text stored
 * by keep(); an empty chunk means that nothing is kept. The replacement is reported once per kept
 * chunk, through a flag that keep() and forget() both re-arm.
 */
#include "processor/QRVRefusedNewerState.h"

#include "processor/QRVPluginStateChunk.h"

#include <cstring>

void QRVRefusedNewerState::keep (const void* data, size_t sizeInBytes, const juce::String& version, const juce::String& instanceState)
{
    mChunk.replaceAll (data, sizeInBytes);
    mVersion = version;
    mInstanceStateAtRefusal = instanceState;
    mReplacementNoticed = false;
}

void QRVRefusedNewerState::forget()
{
    mChunk.reset();
    mVersion.clear();
    mInstanceStateAtRefusal.clear();
    mReplacementNoticed = false;
}

// Returns a reference to ownChunk or to the member, so the result must be used before the next
// keep() or forget() and while ownChunk still exists.
const juce::MemoryBlock& QRVRefusedNewerState::chooseChunkToSave (const juce::String& instanceState,
                                                                  const juce::MemoryBlock& ownChunk,
                                                                  juce::String& notice)
{
    notice.clear();
    if (! isKept())
        return ownChunk;

    if (instanceState == mInstanceStateAtRefusal)
        return mChunk;

    // Kept on: an edit undone brings the instance back to the refused chunk's moment, and a save
    // then hands it back again.
    if (! mReplacementNoticed)
    {
        mReplacementNoticed = true;
        notice = _describeReplacement();
    }

    return ownChunk;
}

juce::String QRVRefusedNewerState::_describeReplacement() const
{
    juce::String text;
    text << "The instance's state has changed since a plug-in state of version " << mVersion
         << " was refused; saves now write the instance's own state in its place. The refused state ("
         << (int) mChunk.getSize() << " bytes)";

    // The chunk passed the reader: its header, then UTF-8 text up to a zero byte.
    constexpr auto headerBytes = (size_t) QRVPluginStateChunk::headerBytes;
    const auto* text8 = static_cast<const char*> (mChunk.getData()) + headerBytes;
    // The scan is bounded by the bytes after the header, so text without a closing zero byte is
    // not read past the chunk's end.
    const auto textBytes = mChunk.getSize() > headerBytes ? strnlen (text8, mChunk.getSize() - headerBytes) : 0;
    // Text of exactly 262144 bytes is still logged whole; the limit also keeps the cast to int
    // below in range.
    if (textBytes > longestLoggedDocumentBytes)
        return text << " is too long to log whole";

    return text << " was: " << juce::String::fromUTF8 (text8, (int) textBytes);
}
