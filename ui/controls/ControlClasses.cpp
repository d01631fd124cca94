/*
 * Fills the dialog template registry with a factory for each skinned control, keyed by a class
 * name string. When a template names such a class, its factory creates the control under the given
 * parent and returns it as a CWnd. Controls that need nothing but a parent share the Plain
 * factory, while those that read style words from the template item have their own lambda. The
 * string is the link to the templates, so renaming a C++ class must not change it unless the
 * templates change too.
 */
#include "ui/controls/ControlClasses.h"

#include "platform/Dialog.h"
#include "ui/controls/BorderEdit.h"
#include "ui/controls/BrxEdtEdit.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/CircleProgress.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/FilePathStatic.h"
#include "ui/controls/FlatButton.h"
#include "ui/controls/FocusButton.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/IconTile.h"
#include "ui/controls/ImageStatic.h"
#include "ui/controls/LinkLabel.h"
#include "ui/controls/LoadingAnim.h"
#include "ui/controls/MyComboBox.h"
#include "ui/controls/NumberEdit.h"
#include "ui/controls/Slider.h"
#include "ui/controls/TextStatic.h"

namespace {

// Works for a class that derives from CWnd and can be constructed from the parent alone. The item
// is ignored, so a control that must react to a style word needs its own lambda.
template <class T> ControlFactory Plain()
{
    return [](const DialogControlTemplate&, CWnd* parent) -> CWnd* { return new T(parent); };
}

} // namespace

void RegisterSkinnedControlClasses()
{
    RegisterControlClass(QStringLiteral("CBrxEdtHoverButton"), Plain<CBrxEdtHoverButton>());
    RegisterControlClass(QStringLiteral("CBrxEdtBorderEdit"), Plain<CBrxEdtBorderEdit>());
    RegisterControlClass(QStringLiteral("CBrxEdtImageStatic"), Plain<CBrxEdtImageStatic>());
    RegisterControlClass(QStringLiteral("CBrxEdtColorButton"), Plain<CBrxEdtColorButton>());
    RegisterControlClass(QStringLiteral("CBrxEdtIconButton"), Plain<CBrxEdtIconButton>());
    RegisterControlClass(QStringLiteral("CBrxEdtCheckBox"), Plain<CBrxEdtCheckBox>());
    RegisterControlClass(QStringLiteral("CBrxEdtRadioButton"), Plain<CBrxEdtRadioButton>());
    RegisterControlClass(QStringLiteral("CBrxEdtOptionButton"), Plain<CBrxEdtOptionButton>());
    RegisterControlClass(QStringLiteral("CBrxEdtComboBox"), Plain<CBrxEdtComboBox>());
    RegisterControlClass(QStringLiteral("CBrxEdtEdit"), [](const DialogControlTemplate& item, CWnd* parent) -> CWnd* {
        auto* edit = new CBrxEdtEdit(parent);
        edit->m_bBottomRule = item.HasStyle(QStringLiteral("rule")) ? 1 : 0;
        edit->m_bFocusOnly = item.HasStyle(QStringLiteral("focusrule")) ? 1 : 0;
        // Showing the rule on focus still needs the rule itself, so "focusrule" switches on both
        // flags, whether or not the template also lists "rule".
        if (edit->m_bFocusOnly)
            edit->m_bBottomRule = 1;
        edit->SetCentered(item.HasStyle(QStringLiteral("center")), item.HasStyle(QStringLiteral("vcenter")));
        return edit;
    });
    RegisterControlClass(QStringLiteral("CFilePathStatic"), Plain<CFilePathStatic>());
    RegisterControlClass(QStringLiteral("CBrxEdtTextStatic"), Plain<CBrxEdtTextStatic>());
    RegisterControlClass(QStringLiteral("CBrxEdtIconTile"), Plain<CBrxEdtIconTile>());
    RegisterControlClass(QStringLiteral("CBrxEdt_Slider"), Plain<CBrxEdt_Slider>());
    RegisterControlClass(QStringLiteral("CCircleProgressStatic"), Plain<CCircleProgressStatic>());
    RegisterControlClass(QStringLiteral("CMyComboBox"), [](const DialogControlTemplate& item, CWnd* parent) -> CWnd* {
        // The kind is passed to the constructor: "dropdown" gives kDropDown, and without it the
        // combo is a kDropDownList. SubclassParts then runs on the constructed object before the
        // dialog receives it.
        auto* combo = new CMyComboBox(parent, item.HasStyle(QStringLiteral("dropdown")) ? CMyComboBox::kDropDown
                                                                                        : CMyComboBox::kDropDownList);
        combo->SubclassParts();
        return combo;
    });
    RegisterControlClass(
        QStringLiteral("CBrxEdtLoadingAnim"), [](const DialogControlTemplate& item, CWnd* parent) -> CWnd* {
            // Without the "converting" style the animation is the loading one.
            return new CBrxEdtLoadingAnim(item.HasStyle(QStringLiteral("converting")) ? CBrxEdtLoadingAnim::kConverting
                                                                                      : CBrxEdtLoadingAnim::kLoading,
                                          parent);
        });
    RegisterControlClass(QStringLiteral("CBrxEdtFlatButton"), Plain<CBrxEdtFlatButton>());
    RegisterControlClass(QStringLiteral("CBrxEdtNumberEdit"),
                         [](const DialogControlTemplate& item, CWnd* parent) -> CWnd* {
                             // Without "decimal" the edit keeps the mode it was constructed with.
                             auto* edit = new CBrxEdtNumberEdit(parent);
                             if (item.HasStyle(QStringLiteral("decimal")))
                                 edit->SetMode(NumberText::kDecimal);
                             return edit;
                         });
    RegisterControlClass(QStringLiteral("CBrxEdtFocusButton"), Plain<CBrxEdtFocusButton>());
    RegisterControlClass(QStringLiteral("CLinkLabel"), Plain<CLinkLabel>());
}
