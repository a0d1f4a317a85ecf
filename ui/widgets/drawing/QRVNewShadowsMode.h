#pragma once

/** The preset shadows of QRVNewShadows, by number. Styles and skins keep a mode as a plain int and
    cast it: any other value is allowed and means "no layers".

    0-8 and 18-23: drop shadows whose offset and radius grow with the number; 9-15 and 27-30: a
    light layer up and to the left with a dark one down and to the right; 2, 16, 17 and 26: inner
    shadows; 24 shades above and below, 25 to the right; 31 is a tight dark drop shadow. */
enum QRVNewShadowsMode : int
{
    QRVNewShadowsMode_0 = 0,
    QRVNewShadowsMode_1,
    QRVNewShadowsMode_2,
    QRVNewShadowsMode_3,
    QRVNewShadowsMode_4,
    QRVNewShadowsMode_5,
    QRVNewShadowsMode_6,
    QRVNewShadowsMode_7,
    QRVNewShadowsMode_8,
    QRVNewShadowsMode_9,
    QRVNewShadowsMode_10,
    QRVNewShadowsMode_11,
    QRVNewShadowsMode_12,
    QRVNewShadowsMode_13,
    QRVNewShadowsMode_14,
    QRVNewShadowsMode_15,
    QRVNewShadowsMode_16,
    QRVNewShadowsMode_17,
    QRVNewShadowsMode_18,
    QRVNewShadowsMode_19,
    QRVNewShadowsMode_20,
    QRVNewShadowsMode_21,
    QRVNewShadowsMode_22,
    QRVNewShadowsMode_23,
    QRVNewShadowsMode_24,
    QRVNewShadowsMode_25,
    QRVNewShadowsMode_26,
    QRVNewShadowsMode_27,
    QRVNewShadowsMode_28,
    QRVNewShadowsMode_29,
    QRVNewShadowsMode_30,
    QRVNewShadowsMode_31,
    /** A renderer's mode before any preset was loaded. */
    QRVNewShadowsMode_None = 32
};
