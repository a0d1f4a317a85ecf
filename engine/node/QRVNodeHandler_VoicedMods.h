#pragma once

#include <functional>
#include <vector>

class QRVProcessorNodeBase;

/** The per-voice modulation holder of a node. With no voices (every node of this product) it has
    no effect. */
class QRVNodeHandler_VoicedMods
{
public:
    /** The value that marks a voice slot as unset. */
    static constexpr float RESET_VALUE = -10000.0f;

    QRVNodeHandler_VoicedMods (QRVProcessorNodeBase& node, int numVoices);

    int getNumVoices() const noexcept { return mNumVoices; }
    QRVProcessorNodeBase& getNode() const noexcept { return mNode; }
    const std::vector<int>& getActiveVoices() const noexcept { return mActiveVoices; }
    const std::vector<float>& getVoiceValues() const noexcept { return mVoiceValues; }
    const std::vector<float>& getVoiceTargets() const noexcept { return mVoiceTargets; }

    /** With voices: forgets the active voices, sets every per-voice value to RESET_VALUE and calls
        onReset. Called by the node's preparation. Never allocates. */
    void resetVoices();

    /** Called after the voices were reset. */
    std::function<void()> onReset;

private:
    QRVProcessorNodeBase& mNode;
    const int mNumVoices;
    std::vector<float> mVoiceValues, mVoiceTargets;
    std::vector<int> mActiveVoices;
};
