/*
 * Turns a QRVButtonStyle value into the object that implements it, so that callers depend on the
 * enum and on QRVButtonStyleBase and not on the concrete style classes. A single switch pairs each
 * handled value with one class, and a small template does the construction and hands the result
 * back as a base pointer. Nothing is cached or shared: two calls with the same value give two
 * separate objects, each built for the button passed in. A value without a case ends in a null
 * pointer, so the result has to be tested wherever an unknown value can arrive.
 */
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleFactory.h"

#include "ui/lookandfeel/buttonstyles/QRVBSDrasp_MBWidgetTab.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_ContentPopupRow.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_CurveCursorModeButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_DistortionTabLeft.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_DistortionTabRight.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_InstrumentPowerButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_InstrumentTabButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_LeftBarNavButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_MBWidgetTab.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_OnlineOfflineButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_TagChoicePresetPopup.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_TextAndSVGCentered.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_ActionableIssuePanelButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_CheckBox.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_EngineTabs.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatDualSVG.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVG.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGAlt.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGBackplate.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGFill.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGPrimaryColor.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGText.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatStroke.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_MiniRadioWithText.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicSVG.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicSVGAlt1.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicText.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicTextAlt1.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicTextAlt2.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicTextRed.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicV2.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_OskelPrimary.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_OskelTab.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_OskelText.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_PackBrowserRow.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_PresetBrowserRow.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_PresetBrowserTag.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_TextOne.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_TextOneLabelled.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_TextTwo.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_VerticalPill.h"

namespace QRVButtonStyleFactory
{
    namespace
    {
        // Keeps each case down to one class name. The return converts a unique_ptr of the concrete
        // style to one of the base, which compiles only while Style derives publicly and
        // unambiguously from QRVButtonStyleBase. From then on the object is deleted through the
        // base type, so the base needs a virtual destructor. The button goes to the constructor as
        // it came, with no null check on the way.
        template <typename Style>
        std::unique_ptr<QRVButtonStyleBase> make (QRVButton* button)
        {
            return std::make_unique<Style> (button);
        }
    }

    // Ownership of the new style passes to the caller, while the button stays a plain pointer that
    // this function neither owns nor looks into. For example, createStyle (S::CheckBox, b) runs
    // make<QRVBS_CheckBox> (b) and returns that object as a QRVButtonStyleBase. A new style needs
    // three things: its enumerator, its header among the includes above and a case here.
    std::unique_ptr<QRVButtonStyleBase> createStyle (QRVButtonStyle style, QRVButton* button)
    {
        using S = QRVButtonStyle;

        // The order of the cases has no effect on the result, since each one returns at once and
        // none falls through. Pairing a value with the wrong class still compiles, because all of
        // the classes convert to the same base pointer, so check both names on a line when adding
        // or moving one.
        switch (style)
        {
            case S::NeumorphicText:                 return make<QRVBS_NeumorphicText> (button);
            case S::NeumorphicTextRed:              return make<QRVBS_NeumorphicTextRed> (button);
            case S::NeumorphicTextAlt1:             return make<QRVBS_NeumorphicTextAlt1> (button);
            case S::NeumorphicTextAlt2:             return make<QRVBS_NeumorphicTextAlt2> (button);
            case S::NeumorphicV2:                   return make<QRVBS_NeumorphicV2> (button);
            case S::FlatSVG:                        return make<QRVBS_FlatSVG> (button);
            case S::FlatSVGAlt:                     return make<QRVBS_FlatSVGAlt> (button);
            case S::FlatSVGFill:                    return make<QRVBS_FlatSVGFill> (button);
            case S::FlatSVGBackplate:               return make<QRVBS_FlatSVGBackplate> (button);
            case S::FlatSVGPrimaryColor:            return make<QRVBS_FlatSVGPrimaryColor> (button);
            case S::FlatDualSVG:                    return make<QRVBS_FlatDualSVG> (button);
            case S::FlatSVGText:                    return make<QRVBS_FlatSVGText> (button);
            case S::FlatStroke:                     return make<QRVBS_FlatStroke> (button);
            case S::NeumorphicSVG:                  return make<QRVBS_NeumorphicSVG> (button);
            case S::NeumorphicSVGAlt1:              return make<QRVBS_NeumorphicSVGAlt1> (button);
            case S::TextOne:                        return make<QRVBS_TextOne> (button);
            case S::TextOneLabelled:                return make<QRVBS_TextOneLabelled> (button);
            case S::TextTwo:                        return make<QRVBS_TextTwo> (button);
            case S::MiniRadioWithText:              return make<QRVBS_MiniRadioWithText> (button);
            case S::ActionableIssuePanelButton:     return make<QRVBS_ActionableIssuePanelButton> (button);
            case S::CheckBox:                       return make<QRVBS_CheckBox> (button);
            case S::PresetBrowserTag:               return make<QRVBS_PresetBrowserTag> (button);
            case S::PresetBrowserRow:               return make<QRVBS_PresetBrowserRow> (button);
            case S::PackBrowserRow:                 return make<QRVBS_PackBrowserRow> (button);
            case S::EngineTabs:                     return make<QRVBS_EngineTabs> (button);
            case S::VerticalPill:                   return make<QRVBS_VerticalPill> (button);
            // Two enumerators end in MBWidgetTab and lead to different classes: this one to the
            // QRVBSDrasp_ class, the one without a prefix further down to the QRVBSStrova_ class.
            case S::DraspMBWidgetTab:               return make<QRVBSDrasp_MBWidgetTab> (button);
            // From here to TagChoicePresetPopup the classes carry the QRVBSStrova_ prefix, which
            // their enumerators leave out. Search for the part after the underscore to get from a
            // class to its value.
            case S::InstrumentTabButton:            return make<QRVBSStrova_InstrumentTabButton> (button);
            case S::LeftBarNavButton:               return make<QRVBSStrova_LeftBarNavButton> (button);
            case S::InstrumentPowerButton:          return make<QRVBSStrova_InstrumentPowerButton> (button);
            case S::CurveCursorModeButton:          return make<QRVBSStrova_CurveCursorModeButton> (button);
            case S::MBWidgetTab:                    return make<QRVBSStrova_MBWidgetTab> (button);
            // Left and right are separate values with separate classes, so swapping the two would
            // compile and show only on screen.
            case S::DistortionTabLeft:              return make<QRVBSStrova_DistortionTabLeft> (button);
            case S::DistortionTabRight:             return make<QRVBSStrova_DistortionTabRight> (button);
            case S::TextAndSVGCentered:             return make<QRVBSStrova_TextAndSVGCentered> (button);
            case S::OnlineOfflineButton:            return make<QRVBSStrova_OnlineOfflineButton> (button);
            case S::ContentPopupRow:                return make<QRVBSStrova_ContentPopupRow> (button);
            case S::TagChoicePresetPopup:           return make<QRVBSStrova_TagChoicePresetPopup> (button);
            // The last three cases return to the plain QRVBS_ prefix.
            case S::OskelTab:                       return make<QRVBS_OskelTab> (button);
            case S::OskelText:                      return make<QRVBS_OskelText> (button);
            case S::OskelPrimary:                   return make<QRVBS_OskelPrimary> (button);
            // Also takes an integer cast to the enum that matches no enumerator. Because a default
            // is present, compilers do not usually warn about an enumerator without a case, so a
            // forgotten one shows up as a null style at run time.
            default:                                return nullptr;
        }
    }
}
