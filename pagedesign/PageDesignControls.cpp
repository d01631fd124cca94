#include "pagedesign/PageDesignControls.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "app/fonts/BrxEdtFontManager.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPageDesigner.h"
#include "pagedesign/PageDesignPrompts.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/SelectPagePane.h"
#include "ui/controls/Slider.h"

#include <QLineEdit>

#include <algorithm>

namespace pagedesign {

namespace {

constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

} // namespace

bool ScanForMarks(IPdfEnginePageDesigner* designer, int kind, UINT kindText, int* update)
{
    // One pass over the pages' resources: quick enough on the window thread even for ten thousand
    // pages, so no progress window pumps messages (a close then could free the document under it).
    const bool found = designer && designer->FindMarkedPage(kind, 1) >= 0;
    if (found && !*update) {
        CWatermarkExistDlg prompt;
        prompt.m_nKindText = kindText;
        const INT_PTR answer = prompt.DoModal();
        if (answer == 1)
            *update = 1;
        else if (answer == 2)
            *update = 0;
    }
    return found;
}

void FillFontList(CBrxEdtComboBox* list)
{
    list->ResetContent();
    IAppServices* app = GetAppServices();
    const CBrxEdtFontManager* fonts = app ? app->GetFaceList() : nullptr;
    if (!fonts) {
        list->SetItemData(list->AddString(QStringLiteral("Helvetica")), -1);
        list->SetCurSel(0);
        return;
    }
    // The font manager picks the default face by the script of the user's language.
    const QString preferred = fonts->GetDefaultFontForCodePage();
    for (int i = 0; i < fonts->GetFontCount(); ++i) {
        const LOGFONTW* info = fonts->GetFontInfo(i);
        if (!info)
            continue;
        list->SetItemData(list->AddString(info->lfFaceName), i);
        if (info->lfFaceName.compare(preferred, Qt::CaseInsensitive) == 0)
            list->SetCurSel(list->GetCount() - 1);
    }
    if (list->GetCurSel() < 0 && list->GetCount() > 0)
        list->SetCurSel(0);
}

QString SelectedFace(const CBrxEdtComboBox* list)
{
    QString text;
    if (list && list->GetCurSel() >= 0)
        list->GetItemText(list->GetCurSel(), text);
    return text;
}

bool SelectFace(CBrxEdtComboBox* list, const QString& face)
{
    const int at = face.isEmpty() ? -1 : list->FindString(face);
    if (at >= 0)
        list->SetCurSel(at);
    return at >= 0;
}

void FillSizeList(CBrxEdtComboBox* list)
{
    list->ResetContent();
    for (int size : kSizes)
        list->SetItemData(list->AddString(QString::number(size)), size);
    list->SetCurSel(6);
}

namespace {
// A typed size: at least 1 point; no more than a font size the engine is asked for in practice.
constexpr int kMaxTypedSize = 1000;

// The edit over a typable size list; null for a list of items only.
CEdit* SizeEdit(const CBrxEdtComboBox* list) { return list ? dynamic_cast<CEdit*>(list->m_pEdit.data()) : nullptr; }
} // namespace

int SelectedSize(const CBrxEdtComboBox* list)
{
    // The line's own text: its edit signal comes before the control's copy of the text is kept.
    if (const CEdit* edit = SizeEdit(list); edit && edit->GetLineEdit()) {
        bool ok = false;
        const int typed = edit->GetLineEdit()->text().trimmed().toInt(&ok);
        if (ok && typed > 0)
            return std::min(typed, kMaxTypedSize);
    }
    const CBrxEdtComboItem* item = list ? list->GetSelectedItem() : nullptr;
    return item ? std::clamp(list->GetItemData(item), 1, 72) : 16;
}

void SelectSize(CBrxEdtComboBox* list, int size)
{
    const int at = list->FindString(QString::number(size));
    if (at >= 0)
        list->SetCurSel(at);
    else if (CEdit* edit = SizeEdit(list); edit && size > 0)
        edit->SetWindowText(QString::number(size));
}

void MakeSizeTypable(CBrxEdtComboBox* list, std::function<void(int size)> typed)
{
    CEdit::Options options;
    options.numbersOnly = true;
    auto* edit = new CEdit(list, options);
    // Over the text; the arrow's 32 pixels at the right stay the list's.
    edit->setGeometry(6, 2, std::max(10, list->width() - 6 - 34), std::max(10, list->height() - 4));
    if (QLineEdit* line = edit->GetLineEdit()) {
        line->setFrame(false);
        line->setFont(list->font());
        QObject::connect(line, &QLineEdit::textEdited, list, [line, typed = std::move(typed)](const QString& text) {
            bool ok = false;
            int size = text.trimmed().toInt(&ok);
            if (!ok || size <= 0)
                size = 8;
            size = std::min(size, kMaxTypedSize);
            if (line->text() != QString::number(size)) {
                line->setText(QString::number(size));
                line->setCursorPosition(int(line->text().size()));
            }
            typed(size);
        });
    }
    edit->show();
    list->m_pEdit = edit;
    if (const CBrxEdtComboItem* item = list->GetSelectedItem())
        edit->SetWindowText(item->m_strText);
}

bool EditPageRange(CWnd* owner, CWnd* button, IPdfEnginePageDesigner* designer, int kind, int currentPage)
{
    IPdfEngineDocument* doc = designer->GetDocument();
    CPagerangeDlg popup(owner);
    popup.SetPageCount(doc ? doc->GetPageCount() : 1);
    DesignPageRange before{-1, -1, 0, 0};
    designer->GetPageRange(kind, &before.start, &before.end, &before.odd, &before.even);
    // An open start is offered as the page the user is looking at: from there to the end.
    const int offeredStart = before.start < 0 && currentPage >= 0 ? currentPage : before.start;
    popup.SetRange(offeredStart, before.end, before.odd, before.even);
    if (button) {
        CRect anchor(0, 0, button->width(), button->height());
        button->ClientToScreen(&anchor);
        popup.m_rcAnchor = anchor;
    }
    // Only a confirmed choice is taken: Esc gives back the range the popup was handed, and a right
    // click outside leaves a choice that may be half typed (a last page not yet read from its box).
    DesignPageRange range;
    if (popup.DoModal() != IDOK || !popup.GetRange(&range))
        return false;
    designer->SetPageRange(kind, range.start, range.end, range.odd, range.even);
    DesignPageRange after{-1, -1, 0, 0};
    designer->GetPageRange(kind, &after.start, &after.end, &after.odd, &after.even);
    return !(after == before);
}

CSelectPagePane* CreateNavigator(CWnd* dialog, int placeholderId, int pageCount, int currentPage)
{
    auto* pane = new CSelectPagePane(dialog);
    pane->Init(dialog, pageCount, currentPage);
    if (pane->Create(IDD_SELECT_PAGE_PANE, dialog)) {
        if (CWnd* slot = dialog->GetDlgItem(placeholderId)) {
            const QRect r = slot->geometry();
            pane->move(r.center().x() - pane->width() / 2, r.top());
            slot->hide();
        }
        pane->show();
    }
    return pane;
}

int PercentControls::Show(int value) const
{
    value = std::clamp(value, min, max);
    if (list) {
        list->SetCurSel(-1);
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetItemData(list->GetItem(i)) == value)
                list->SetCurSel(i);
        list->SetText(QString::number(value) + "%");
    }
    if (slider)
        slider->SetPos(value);
    if (minus)
        minus->setEnabled(value > min);
    if (plus)
        plus->setEnabled(value < max);
    return value;
}

void FillPercentList(CBrxEdtComboBox* list, const int* values, int count)
{
    for (int i = 0; i < count; ++i)
        list->SetItemData(list->AddString(QString::number(values[i]) + "%"), values[i]);
}

} // namespace pagedesign
