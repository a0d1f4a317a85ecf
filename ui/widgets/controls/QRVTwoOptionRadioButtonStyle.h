#pragma once

/** The looks of QRVTwoOptionRadioButton by number. */
enum class QRVTwoOptionRadioButtonStyle : int
{
    /** The two cells stacked, the first option on top (QRVTORB_Vertical). */
    Vertical = 0
};
