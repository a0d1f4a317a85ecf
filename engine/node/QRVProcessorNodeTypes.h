#pragma once

#include <vector>

/** One end of a connection as a node's bookkeeping holds it: the peer node's id and channel
    (4096 for a MIDI stream). */
struct QRVNodeAndChannel
{
    int nodeId = 0;
    int channel = 0;

    bool operator== (const QRVNodeAndChannel& other) const noexcept
    {
        return nodeId == other.nodeId && channel == other.channel;
    }
    bool operator!= (const QRVNodeAndChannel& other) const noexcept { return ! operator== (other); }
};

/** The peers connected to one input or output channel of a node. `connected` is true exactly when
    `peers` is not empty. */
struct QRVChannelDetails
{
    bool connected = false;
    std::vector<QRVNodeAndChannel> peers;
};

/** The side of a node that a connection change concerns. */
enum class QRVInputOutput
{
    input = 0,
    output = 1
};

/** Whether a connection was added or removed. */
enum class QRVAddOrRemove
{
    add = 0,
    remove = 1
};

/** The host transport's state. */
enum class QRVPlaybackState
{
    stopped = 0,
    playing = 1
};
