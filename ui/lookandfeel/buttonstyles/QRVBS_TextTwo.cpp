/*
 * Replaces the colours set by the QRVBS_TextOne constructor, which runs first; font, layout and
 * painting stay inherited.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_TextTwo.h"

#include "definitions/QRVInterfaceDefines.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_TextTwo::QRVBS_TextTwo (QRVButton* owner)
    : QRVBS_TextOne (owner)
{
    mColors = { Colors::MONO_300, Colors::MONO_500, Colors::MONO_100, Colors::MONO_300 };
}

QRVBS_TextTwo::~QRVBS_TextTwo() = default;
