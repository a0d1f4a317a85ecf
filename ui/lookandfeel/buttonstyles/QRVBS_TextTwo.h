#pragma once

#include "ui/lookandfeel/buttonstyles/QRVBS_TextOne.h"

/** Style 17: style 15 in greys (off MONO_300, off hovered MONO_500, on MONO_100, on hovered
    MONO_300). */
class QRVBS_TextTwo : public QRVBS_TextOne
{
public:
    explicit QRVBS_TextTwo (QRVButton* owner);
    ~QRVBS_TextTwo() override;
};
