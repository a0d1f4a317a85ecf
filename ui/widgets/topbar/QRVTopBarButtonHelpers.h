#pragma once

#include "ui/widgets/controls/QRVButton.h"

/** The set-up the top-bar buttons share. Message thread. */
namespace QRVTopBarButtonHelpers
{
    /** Gives the button its style, the top bar's icon colours (MONO_300, MONO_100, YELLOW_100,
        YELLOW_200 for normal, mouse-over, on, on with mouse-over) and its icon, and shows it. */
    void setUp (QRVButton& button, QRVButtonStyle style, const char* iconData, int iconSize);
}
