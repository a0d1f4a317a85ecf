#pragma once

#include <juce_core/juce_core.h>

/** A host state of a newer major version, which a restore refused. The instance goes on as it
    was, and a save hands the host the refused chunk unchanged for as long as the instance's own
    state is still what it was at the refusal: a project opened in this version and saved keeps
    what the newer version stored in it. Once the instance's state differs (an edit, a preset or
    sub-preset loaded) a save writes the instance's state, which is what the user now hears and
    has worked on; the first such save hands out the refused document for the log, so that it
    does not vanish without a trace. A restore that is applied forgets the chunk.
    Message thread, or a thread that holds it still. */
class QRVRefusedNewerState
{
public:
    /** Keeps a refused chunk of the given version, beside the instance's own state (its document
        with the user's choices of its session data, as text) at the refusal. */
    void keep (const void* data, size_t sizeInBytes, const juce::String& version, const juce::String& instanceState);
    /** Lets go of a kept chunk. */
    void forget();
    bool isKept() const noexcept { return ! mChunk.isEmpty(); }

    /** What a save hands the host: the kept chunk while `instanceState` equals the state at the
        refusal, `ownChunk` otherwise. The first save that writes `ownChunk` over a kept chunk
        fills `notice` with a log text holding the refused document; it stays empty otherwise. */
    const juce::MemoryBlock& chooseChunkToSave (const juce::String& instanceState, const juce::MemoryBlock& ownChunk,
                                                juce::String& notice);

    /** The longest refused document the notice carries whole; a longer one is named by its size. */
    static constexpr size_t longestLoggedDocumentBytes = 256 * 1024;

private:
    juce::String _describeReplacement() const;

    juce::MemoryBlock mChunk;
    juce::String mVersion;
    juce::String mInstanceStateAtRefusal;
    bool mReplacementNoticed = false;
};
