/*
 * Picks one text colour from toggle state, press and hover and passes it to the shared label
 * painter.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_OskelText.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVOskelPainting.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_OskelText::QRVBS_OskelText (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mFont = QRVInterfaceDefines::Fonts::MONOTEXT_BASE();
}

QRVBS_OskelText::~QRVBS_OskelText() = default;

void QRVBS_OskelText::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const bool isActive = mOwner->getToggleState() || isButtonDown;
    // darker (0.4f) divides each channel by 1.4, so 255 becomes 182. The cast to uint8 selects the
    // 0 to 255 overload of withAlpha; a plain int would be ambiguous with the float one.
    const auto colour = isActive ? (isMouseOver ? Colors::MONO_000.darker (0.4f) : Colors::MONO_000)
                                 : Colors::MONO_000.withAlpha ((juce::uint8) (isMouseOver ? 0x80 : 0x4C));

    QRVOskelPainting::paintLabel (g, mOwner->getButtonText(), mFont, colour, mOwner->getWidth(), mOwner->getHeight());
}
