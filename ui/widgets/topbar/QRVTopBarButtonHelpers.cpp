/*
 * Gives a top-bar button its style, icon colours and icon in one call.
 */
#include "ui/widgets/topbar/QRVTopBarButtonHelpers.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

namespace QRVTopBarButtonHelpers
{
    void setUp (QRVButton& button, QRVButtonStyle style, const char* iconData, int iconSize)
    {
        using namespace QRVInterfaceDefines::Colors;

        button.setButtonStyle (style);
        // Fetched after the style is set, so that colours and icon go to that style's painter;
        // without a painter both are skipped.
        if (auto* painter = button.getButtonStyle())
        {
            painter->mColors = { MONO_300, MONO_100, YELLOW_100, YELLOW_200 };
            painter->mIcon.setData (iconData, (size_t) iconSize);
        }
        button.setVisible (true);
    }
}
