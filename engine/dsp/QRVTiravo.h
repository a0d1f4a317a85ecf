#pragma once

/** The effect's morphing filter bank. */
class QRVTiravo
{
public:
    /** The vertical range of the equaliser; indexes DBYScaleFloat. */
    enum DBYScale : int
    {
        Scale6dB = 0,
        Scale18dB = 1,
        Scale36dB = 2
    };

    /** The half range in dB of each DBYScale: the gain at the top of the graph. */
    static constexpr float DBYScaleFloat[3] { 6.0f, 18.0f, 36.0f };
};
