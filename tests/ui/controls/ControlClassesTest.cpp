// Dialog templates reach the skinned controls by class name and find them by control id.
#include "ControlTestSupport.h"

#include "platform/Dialog.h"
#include "ui/controls/ControlClasses.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/MyComboBox.h"
#include "ui/controls/NumberEdit.h"

#include <gtest/gtest.h>

// Creates one control for each listed class name through a dialog template item, then checks its
// real type and that its id finds it again. Registration comes first, because creation looks the
// names up among the registered classes. Two further items show that the template's style text
// selects a variant of a control.
TEST(ControlClasses, TemplateItemsMakeSkinnedControlsFoundById)
{
    RegisterSkinnedControlClasses();
    const char* classes[] = {"CBrxEdtHoverButton", "CBrxEdtBorderEdit", "CBrxEdtImageStatic",    "CBrxEdtColorButton",
                             "CBrxEdtIconButton",  "CBrxEdtCheckBox",   "CBrxEdtRadioButton",    "CBrxEdtOptionButton",
                             "CBrxEdtComboBox",    "CBrxEdtEdit",       "CFilePathStatic",       "CBrxEdtTextStatic",
                             "CBrxEdtIconTile",    "CBrxEdt_Slider",    "CCircleProgressStatic", "CMyComboBox",
                             "CBrxEdtLoadingAnim", "CBrxEdtFlatButton", "CBrxEdtNumberEdit",     "CBrxEdtFocusButton"};
    MessageRecorder dialog({});
    int id = 1000, iconButtonId = 0;
    for (const char* name : classes) {
        EXPECT_TRUE(IsControlClassRegistered(QString::fromLatin1(name))) << name;
        DialogControlTemplate item;
        item.id = ++id;
        item.className = QString::fromLatin1(name).toLower(); // template class names ignore case
        CWnd* w = CreateTemplateControl(item, &dialog);
        ASSERT_NE(w, nullptr) << name;
        w->SetDlgCtrlID(item.id);
        // Ids count up from 1001 and this class is fifth in the table, so 1005 is remembered for
        // the lookup after the loop.
        if (qstrcmp(name, "CBrxEdtIconButton") == 0)
            iconButtonId = item.id;
        // The meta-object reports the name as the class declares it, so a lower-case template name
        // must still give exactly this class and not a base of it.
        EXPECT_STREQ(w->metaObject()->className(), name);
    }
    EXPECT_NE(dynamic_cast<CBrxEdtIconButton*>(dialog.GetDlgItem(iconButtonId)), nullptr);

    DialogControlTemplate decimal;
    decimal.className = "cbrxedtnumberedit";
    decimal.style = "decimal";
    auto* number = dynamic_cast<CBrxEdtNumberEdit*>(CreateTemplateControl(decimal, &dialog));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetMode(), NumberText::kDecimal);

    DialogControlTemplate editable;
    editable.className = "cmycombobox";
    editable.style = "dropdown";
    auto* combo = dynamic_cast<CMyComboBox*>(CreateTemplateControl(editable, &dialog));
    ASSERT_NE(combo, nullptr);
    // The "dropdown" style makes the box editable, which shows as a cleared list-style flag.
    EXPECT_EQ(combo->m_bListStyle, 0);
}
