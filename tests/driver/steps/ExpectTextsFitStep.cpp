// expect-texts-fit: every label, button and description of the window the user looks at (its open
// dialog or popup) shows whole in the font it is drawn in: a label's text, wrapped at word breaks
// as the label wraps, inside the label; a check box's or radio button's text on its line beside the
// mark; a push button's on its one line in the style's contents box; a drawn button's or link's as
// its own painting lays it out; a tile's description, wrapped, inside the tile (a tile's title ends
// in "…" when too long, by design). Each misfit is named with its window, control id and the
// language whose texts are shown.
#include "app/Language.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Wnd.h"
#include "tests/driver/DriverStep.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/LinkLabel.h"
#include "ui/controls/TextStatic.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace {

QString LanguageName()
{
    const QString path = GetLanguageFilePath(GetCurrentLanguageId());
    return path.isEmpty() ? QStringLiteral("English") : QFileInfo(path).fileName();
}

QString WindowName(QWidget* top)
{
    QString name = QString::fromLatin1(top->metaObject()->className());
    if (auto* dialog = dynamic_cast<CDialog*>(top); dialog && dialog->GetTemplateId())
        name += QStringLiteral(" (template %1)").arg(dialog->GetTemplateId());
    return name;
}

// Whether `text` laid out in `room` with `flags` shows whole: no line wider than the room, and the
// last line's ink (not the font's full line height, which a tight label may cut without a mark)
// above the room's bottom.
bool FitsIn(const QFont& font, const QRect& room, int flags, const QString& text, QSize* needed)
{
    const QFontMetrics fm(font);
    const QRect laid = fm.boundingRect(QRect(room.left(), room.top(), room.width(), 100000), flags, text);
    const int lines = std::max(1, (laid.height() + fm.leading()) / std::max(1, fm.lineSpacing()));
    const int ink = (lines - 1) * fm.lineSpacing() + fm.ascent() + std::max(0, fm.tightBoundingRect(text).bottom() + 1);
    *needed = QSize(laid.width(), ink);
    return laid.width() <= room.width() && ink <= room.height();
}

QString NeedsText(const QString& text, const QSize& needed, const QRect& room)
{
    return QStringLiteral("\"%1\" needs %2x%3 pixels, has %4x%5")
        .arg(text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// A push button draws its text on one line, centred in the style's contents box beside its icon,
// "&" taken as a mnemonic.
QString PushButtonMisfit(CButton* button)
{
    QAbstractButton* inner = button->GetQtButton();
    if (inner->text().trimmed().isEmpty())
        return {};
    QStyleOptionButton option;
    option.initFrom(inner);
    option.text = inner->text();
    option.icon = inner->icon();
    option.iconSize = inner->iconSize();
    QRect room = inner->style()->subElementRect(QStyle::SE_PushButtonContents, &option, inner);
    if (!option.icon.isNull())
        room.setLeft(room.left() + option.iconSize.width() + 4);
    const QSize needed = QFontMetrics(inner->font()).size(Qt::TextShowMnemonic | Qt::TextSingleLine, inner->text());
    if (needed.width() <= room.width())
        return {};
    return NeedsText(button->GetWindowText(), needed, room);
}

// Why the control's text does not show whole; empty when it does or it shows no text of its own.
QString Misfit(CWnd* control)
{
    const QString text = control->GetWindowText();
    if (auto* label = dynamic_cast<CStatic*>(control)) {
        // Empty labels and "[NAME]" placeholders that a dialog covers with a control of its own.
        if (text.trimmed().isEmpty() || text.startsWith(QLatin1Char('[')))
            return {};
        const QRect room(0, label->TextTop(), label->width(), label->height() - label->TextTop());
        QSize needed;
        return FitsIn(label->font(), room, Qt::AlignLeft | Qt::TextWordWrap, text, &needed)
                   ? QString()
                   : NeedsText(text, needed, room);
    }
    if (auto* button = dynamic_cast<CButton*>(control)) {
        if (button->GetKind() == CButton::Kind::Push)
            return PushButtonMisfit(button);
        // The style draws the text in the contents box beside the mark, "&" taken as a mnemonic.
        QAbstractButton* inner = button->GetQtButton();
        QStyleOptionButton option;
        option.initFrom(inner);
        option.text = inner->text();
        const bool radio = button->GetKind() == CButton::Kind::Radio;
        const QRect contents = inner->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, inner);
        const QRect room = contents.intersected(button->rect());
        const int wrap = button->WrapsText() ? int(Qt::TextWordWrap) : 0;
        QSize needed;
        return FitsIn(inner->font(), room, Qt::AlignLeft | Qt::TextShowMnemonic | wrap, inner->text(), &needed)
                   ? QString()
                   : NeedsText(text, needed, room);
    }
    if (auto* hover = dynamic_cast<CBrxEdtHoverButton*>(control))
        return hover->TextFits() ? QString() : QStringLiteral("\"%1\" is cut").arg(text);
    if (auto* icon = dynamic_cast<CBrxEdtIconButton*>(control))
        return icon->TextFits() ? QString() : QStringLiteral("\"%1\" is cut").arg(text);
    if (auto* link = dynamic_cast<CLinkLabel*>(control))
        return link->TextFits() ? QString() : QStringLiteral("\"%1\" is cut").arg(text);
    if (auto* box = dynamic_cast<CBrxEdtCheckBox*>(control))
        return box->LabelFits() ? QString() : QStringLiteral("\"%1\" is cut").arg(text);
    if (auto* tile = dynamic_cast<CBrxEdtTextStatic*>(control))
        return tile->DescriptionFits() ? QString() : QStringLiteral("the description under \"%1\" is cut").arg(text);
    return {};
}

} // namespace

VOREL_DRIVER_STEP("expect-texts-fit", "expect-texts-fit", [](drive::Context& ctx, const QStringList&) {
    QWidget* top = ctx.TopWindow();
    if (!top || !top->isVisible())
        return drive::Result::Fail("no visible window");
    QStringList faults;
    int judged = 0;
    for (CWnd* control : top->findChildren<CWnd*>()) {
        // Controls hidden, or lying where their parent shows nothing (a section folded away).
        if (!control->isVisibleTo(top) || control->visibleRegion().isEmpty())
            continue;
        ++judged;
        if (const QString why = Misfit(control); !why.isEmpty())
            faults << QStringLiteral("%1, control %2 (%3), %4: %5")
                          .arg(WindowName(top))
                          .arg(control->GetDlgCtrlID())
                          .arg(QString::fromLatin1(control->metaObject()->className()), LanguageName(), why);
    }
    if (!faults.isEmpty())
        return drive::Result::Fail(faults.join(QStringLiteral("; ")));
    return drive::Result::Ok(
        QStringLiteral("%1 controls of %2 fit in %3").arg(judged).arg(WindowName(top), LanguageName()));
});
