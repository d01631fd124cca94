// Steps on the controls of the window the user looks at (its open dialog or popup first):
// set-control-text <id> <text>: puts the text into an edit or editable combo box as typing would,
//   so the dialog hears EN_CHANGE / CBN_EDITCHANGE.
// click-control <id>: a left click on the centre of the shown control (buttons, check boxes,
//   radios and drawn controls alike).
// choose-combo <id> <text>: chooses the item with that text in a combo box, plain or skinned, as a
//   user's pick does (the owner hears the selection change).
#include "platform/Controls.h"
#include "platform/Wnd.h"
#include "tests/driver/DriverStep.h"
#include "tests/driver/steps/ClickSupport.h"
#include "tests/driver/steps/ControlSupport.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/MyComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <type_traits>

namespace {

// The shown, enabled control named by the first argument; the step's failure otherwise.
CWnd* EnabledControl(drive::Context& ctx, const QStringList& args, const char* usage, drive::Result* failure)
{
    unsigned id = 0;
    if (args.size() < 2 || !drive::ParseUInt(args[0], &id)) {
        *failure = drive::Result::Fail(usage);
        return nullptr;
    }
    CWnd* w = drive::ShownControl(ctx, id);
    if (!w)
        *failure = drive::Result::Fail(QStringLiteral("no shown control %1").arg(id));
    else if (!w->isEnabled())
        *failure = drive::Result::Fail(QStringLiteral("control %1 is disabled").arg(id));
    else
        return w;
    return nullptr;
}

} // namespace

VOREL_DRIVER_STEP("set-control-text", "set-control-text <id> <text>", [](drive::Context& ctx, const QStringList& args) {
    drive::Result failure = drive::Result::Ok();
    CWnd* w = args.size() == 1 ? EnabledControl(ctx, {args[0], QString()}, "expected a control id and a text", &failure)
                               : EnabledControl(ctx, args, "expected a control id and a text", &failure);
    if (!w)
        return failure;
    const int id = w->GetDlgCtrlID();
    const QString text = args.mid(1).join(QLatin1Char(' '));
    // Through the Qt widget inside the control, so it reports the change as it does for typing.
    auto* qc = dynamic_cast<CQtControl*>(w);
    QWidget* inner = qc ? qc->GetQtWidget() : nullptr;
    auto find = [&](auto* none) -> decltype(none) {
        using T = std::remove_pointer_t<decltype(none)>;
        if (auto* direct = qobject_cast<T*>(inner))
            return direct;
        return w->findChild<T*>();
    };
    if (QLineEdit* line = find(static_cast<QLineEdit*>(nullptr));
        line && !qobject_cast<QComboBox*>(line->parentWidget())) {
        if (line->isReadOnly())
            return drive::Result::Fail(QStringLiteral("control %1 is read-only").arg(id));
        line->setFocus(Qt::OtherFocusReason);
        line->selectAll();
        line->insert(text);
    } else if (QPlainTextEdit* multi = find(static_cast<QPlainTextEdit*>(nullptr))) {
        multi->setFocus(Qt::OtherFocusReason);
        multi->selectAll();
        multi->insertPlainText(text);
    } else if (QComboBox* combo = find(static_cast<QComboBox*>(nullptr)); combo && combo->isEditable()) {
        combo->setFocus(Qt::OtherFocusReason);
        combo->lineEdit()->selectAll();
        combo->lineEdit()->insert(text);
    } else {
        return drive::Result::Fail(
            QStringLiteral("control %1 is no edit (%2)").arg(id).arg(w->metaObject()->className()));
    }
    return drive::Result::Ok(QStringLiteral("\"%1\"").arg(w->GetWindowText()));
});

VOREL_DRIVER_STEP("click-control", "click-control <id>", [](drive::Context& ctx, const QStringList& args) {
    unsigned id = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &id))
        return drive::Result::Fail("expected a control id");
    CWnd* w = drive::ShownControl(ctx, id);
    if (!w)
        return drive::Result::Fail(QStringLiteral("no shown control %1").arg(id));
    if (!w->isEnabled())
        return drive::Result::Fail(QStringLiteral("control %1 is disabled").arg(id));
    QWidget* target = w;
    QPoint centre = w->rect().center();
    // A Qt-backed control: the click goes to the Qt widget inside it, as the mouse would.
    if (auto* qc = dynamic_cast<CQtControl*>(w); qc && qc->GetQtWidget()) {
        target = qc->GetQtWidget();
        centre = target->rect().center();
        // A check box or radio reacts only on its box and label, which may not reach the centre of
        // a wide control: the click goes to the box, as a user's would.
        if (qobject_cast<QCheckBox*>(target) || qobject_cast<QRadioButton*>(target))
            centre = QPoint(target->height() / 2, target->height() / 2);
    }
    drive::ClickLater(target, centre);
    return drive::Result::Ok(QStringLiteral("%1").arg(target->metaObject()->className()));
});

VOREL_DRIVER_STEP("choose-combo", "choose-combo <id> <text>", [](drive::Context& ctx, const QStringList& args) {
    drive::Result failure = drive::Result::Ok();
    CWnd* w = EnabledControl(ctx, args, "expected a control id and an item text", &failure);
    if (!w)
        return failure;
    const int id = w->GetDlgCtrlID();
    const QString text = args.mid(1).join(QLatin1Char(' '));
    if (auto* combo = dynamic_cast<CComboBox*>(w)) {
        const int index = combo->FindStringExact(-1, text);
        if (index < 0)
            return drive::Result::Fail(QStringLiteral("combo %1 has no item \"%2\"").arg(id).arg(text));
        combo->SelectByUser(index);
    } else if (auto* skinned = dynamic_cast<CBrxEdtComboBox*>(w)) {
        const int index = skinned->FindString(text);
        if (index < 0)
            return drive::Result::Fail(QStringLiteral("combo %1 has no item \"%2\"").arg(id).arg(text));
        skinned->SetCurSel(index);
        skinned->SelectItem(skinned->GetSelectedItem());
    } else if (auto* drawn = dynamic_cast<CMyComboBox*>(w)) {
        int index = -1;
        for (int i = 0; i < drawn->GetCount() && index < 0; ++i)
            if (drawn->GetLBText(i) == text)
                index = i;
        if (index < 0 || !drawn->ChooseByUser(index))
            return drive::Result::Fail(QStringLiteral("combo %1 has no item \"%2\"").arg(id).arg(text));
    } else {
        return drive::Result::Fail(QStringLiteral("control %1 is no combo box").arg(id));
    }
    return drive::Result::Ok(QStringLiteral("\"%1\"").arg(text));
});
