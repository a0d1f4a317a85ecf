#pragma once

#include "ui/widgets/controls/QRVTwoOptionRadioButtonStyleBase.h"

/** The vertical two-option look: first option on top; a PURPS_200 to PURPS_400 outline and a
    BLUE_300 to PURPS_200 fill on the chosen cell; texts MONO_100, the chosen one MONO_000. */
class QRVTORB_Vertical : public QRVTwoOptionRadioButtonStyleBase
{
public:
    explicit QRVTORB_Vertical (QRVTwoOptionRadioButton* owner);
    ~QRVTORB_Vertical() override;
};
