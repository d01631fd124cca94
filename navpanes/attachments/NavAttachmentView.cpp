#include "navpanes/attachments/NavAttachmentView.h"

#include "app/AppServices.h"
#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "app/PdfDate.h"
#include "app/UndoManager.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PdfView.h"
#include "engine/PdfAttachments.h"
#include "engine/PdfDocument.h"
#include "navpanes/attachments/AttachmentDescDlg.h"
#include "navpanes/attachments/AttachmentFiles.h"
#include "platform/ExternalOpener.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/PdfIcon.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kPad = 12, kIconSize = 24, kWheelStep = 120;
const QColor kBack(245, 247, 250), kHover(220, 220, 220), kSelected(196, 198, 200), kText(92, 92, 92),
    kDescription(0, 0, 204);

QFont PaneFont(int pixels) { return InterfaceFont(pixels, QFont::Normal); }

// "*.*" pairs of the filter text ("All Files (*.*)|*.*||") as a file dialog's filter.
QString DialogFilter()
{
    const QStringList parts = LoadLangString(IDS_ALL_FILES_FILTER).split('|', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QStringLiteral("*") : parts.front();
}

// Cuts three characters at a time until the text and "..." fit the width.
QString FitTextWithEllipsis(const QString& text, const QFontMetrics& fm, int width)
{
    const int dots = fm.horizontalAdvance(QStringLiteral("..."));
    if (dots >= width || fm.horizontalAdvance(text) <= width)
        return text;
    QString t = text;
    while (fm.horizontalAdvance(t) > width - dots && t.size() >= 4)
        t.chop(3);
    return t + QStringLiteral("...");
}

} // namespace

CNavAttachmentCaption::CNavAttachmentCaption(QWidget* parent) : CNavViewCaption(parent)
{
    static const ToolRow kRows[] = {
        {ID_NAV_OPTIONS, IDS_NAV_OPTIONS, "Navagation\\Options.pdf", int(IDR_ATTACHMENT_NAV)},
        {ID_ATTACH_ADD, IDS_ATTACH_ADD, "Navagation\\Attachment\\AddAttach.pdf", 0},
        {ID_ATTACH_OPEN, IDS_ATTACH_OPEN, "Navagation\\Attachment\\OpenAttach.pdf", 0},
        {ID_ATTACH_DESCRIBE, IDS_ATTACH_DESCRIBE, "Navagation\\Attachment\\EditComment.pdf", 0},
        {ID_ATTACH_SAVE_AS, IDS_ATTACH_SAVE_AS, "Navagation\\Attachment\\SaveAttach.pdf", 0},
        {ID_ATTACH_DELETE, IDS_ATTACH_DELETE, "Navagation\\Del.pdf", 0},
    };
    BuildToolBar(kRows, int(std::size(kRows)));
}

CBrxEdt_NavAttachmentView::CBrxEdt_NavAttachmentView(QWidget* parent, IDocServices* doc, CBrxEdt_PDFView* pageView)
    : CWnd(parent), m_doc(doc), m_pageView(pageView), m_editor(doc), m_nameFont(PaneFont(16)),
      m_detailFont(PaneFont(14))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fileIcon = RenderIconToBitmap(QStringLiteral("FileItemTools/fileIcon.pdf"), kIconSize, kIconSize);
    m_editor.SetChangedCallback([this] { Rebuild(); });

    // The tool bar and the Options menu reach the same commands; those on one attachment need a
    // selected row.
    const auto onSelected = [this](CCmdUI* ui) { ui->Enable(m_selected >= 0 && m_editor.Manager()); };
    const struct {
        UINT tool, menu;
        void (CBrxEdt_NavAttachmentView::*run)();
        bool needsRow;
    } kCommands[] = {
        {ID_ATTACH_ADD, ID_ATTACH_MENU_ADD, &CBrxEdt_NavAttachmentView::AddAttachments, false},
        {ID_ATTACH_OPEN, ID_ATTACH_MENU_OPEN, &CBrxEdt_NavAttachmentView::OpenAttachment, true},
        {ID_ATTACH_DESCRIBE, ID_ATTACH_MENU_DESCRIBE, &CBrxEdt_NavAttachmentView::EditDescription, true},
        {ID_ATTACH_SAVE_AS, ID_ATTACH_MENU_SAVE_AS, &CBrxEdt_NavAttachmentView::SaveAttachmentAs, true},
        {ID_ATTACH_DELETE, ID_ATTACH_MENU_DELETE, &CBrxEdt_NavAttachmentView::DeleteAttachment, true},
    };
    for (const auto& c : kCommands) {
        for (UINT id : {c.tool, c.menu}) {
            OnCommand(id, [this, run = c.run] { (this->*run)(); });
            if (c.needsRow)
                OnUpdateCommandUI(id, onSelected);
            else
                OnUpdateCommandUI(id, [this](CCmdUI* ui) { ui->Enable(m_editor.Manager() != nullptr); });
        }
    }
    OnCommand(ID_EDIT_UNDO, [this] {
        if (CUndoManager* u = m_doc ? m_doc->GetUndoManager() : nullptr)
            u->Undo();
    });
    OnCommand(ID_EDIT_REDO, [this] {
        if (CUndoManager* u = m_doc ? m_doc->GetUndoManager() : nullptr)
            u->Redo();
    });
    Rebuild();
}

CBrxEdt_NavAttachmentView::~CBrxEdt_NavAttachmentView() = default;

void CBrxEdt_NavAttachmentView::Reload()
{
    m_editor.Reload();
    m_selected = m_hovered = m_pressed = -1;
    Rebuild();
}

void CBrxEdt_NavAttachmentView::Rebuild()
{
    // After the pane's opening or a change (the user's): the recordings give the document back.
    const RecordingsCalledOff off(EngineDocument());
    IPdfEngineAttachmentMgr* m = m_editor.Manager();
    const int selectedId =
        m && m_selected >= 0 && m_selected < int(m_rows.size()) ? m->GetId(m_rows[size_t(m_selected)].index) : 0;
    m_rows.clear();
    const int count = m ? m->GetCount(1) : 0;
    for (int i = 0; i < count; ++i) {
        Row r;
        r.index = i;
        r.name = m->GetName(i);
        r.description = m->GetDescription(i);
        r.size = SizeText(m->GetSize(i));
        const QString date = m->GetDateText(i);
        r.date = date.isEmpty() ? QString() : CPdfDate::FormatForDisplay(CPdfDate(date), false, false);
        r.page = m->GetPageIndex(i);
        m_rows.push_back(r);
    }
    // The selection follows its attachment through the change; it goes when the attachment did.
    m_selected = selectedId && m ? m->IndexOfId(selectedId) : -1;
    m_hovered = m_pressed = -1;
    Layout();
    update();
}

QString CBrxEdt_NavAttachmentView::SizeText(qint64 bytes)
{
    const qint64 kb = std::max<qint64>(bytes, 0) / 1024, mb = kb / 1024;
    return mb > 0 ? QStringLiteral("%1 MB").arg(mb) : QStringLiteral("%1 KB").arg(kb);
}

int CBrxEdt_NavAttachmentView::Measure(const Row& row, int width) const
{
    const QFontMetrics name(m_nameFont), detail(m_detailFont);
    int h = kPad + std::max(kIconSize, name.height()) + 8 + detail.height() + 4;
    if (!row.description.isEmpty())
        h += detail.boundingRect(QRect(0, 0, std::max(width - 2 * kPad, 1), 100000), Qt::TextWordWrap, row.description)
                 .height() +
             4;
    if (row.page >= 0)
        h += detail.height();
    return h + kPad;
}

void CBrxEdt_NavAttachmentView::Layout()
{
    int y = kPad;
    for (Row& r : m_rows) {
        r.rect = CRect(0, y, width(), y + Measure(r, width()));
        y = r.rect.bottom + 1;
    }
    ScrollTo(m_scroll);
}

int CBrxEdt_NavAttachmentView::ContentHeight() const { return m_rows.empty() ? 0 : m_rows.back().rect.bottom + kPad; }

void CBrxEdt_NavAttachmentView::ScrollTo(int pos)
{
    m_scroll = std::clamp(pos, 0, std::max(ContentHeight() - height(), 0));
}

CRect CBrxEdt_NavAttachmentView::RowRect(int index) const
{
    if (index < 0 || index >= int(m_rows.size()))
        return CRect();
    CRect r = m_rows[size_t(index)].rect;
    r.OffsetRect(0, -m_scroll);
    return r;
}

int CBrxEdt_NavAttachmentView::RowAt(CPoint pt) const
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (RowRect(i).PtInRect(pt))
            return i;
    return -1;
}

int CBrxEdt_NavAttachmentView::FindRow(const QString& text) const
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].name == text)
            return i;
    return -1;
}

void CBrxEdt_NavAttachmentView::Select(int index)
{
    m_selected = index >= 0 && index < int(m_rows.size()) ? index : -1;
    update();
}

void CBrxEdt_NavAttachmentView::OnSize(UINT, int cx, int cy)
{
    if (cx > 0 && cy > 0)
        Layout();
}

void CBrxEdt_NavAttachmentView::OnPaint()
{
    QPainter p(this);
    p.fillRect(rect(), kBack);
    const QFontMetrics name(m_nameFont), detail(m_detailFont);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const Row& row = m_rows[size_t(i)];
        const CRect rc = RowRect(i);
        if (rc.bottom < 0 || rc.top > height())
            continue;
        p.fillRect(rc.ToQt(), i == m_hovered ? kHover : i == m_selected ? kSelected : kBack);
        if (!m_fileIcon.isNull())
            p.drawImage(QRect(rc.left + kPad, rc.top + kPad, kIconSize, kIconSize), m_fileIcon);
        const int x = rc.left + kPad + kIconSize + 4;
        const int lineHeight = std::max(kIconSize, name.height());
        p.setPen(kText);
        p.setFont(m_nameFont);
        p.drawText(QRect(x, rc.top + kPad, rc.right - kPad - x, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   name.elidedText(row.name, Qt::ElideMiddle, rc.right - kPad - x));
        int y = rc.top + kPad + lineHeight + 8;
        p.setFont(m_detailFont);
        const int sizeWidth = detail.horizontalAdvance(row.size);
        const QRect sizeRect(rc.right - kPad - sizeWidth, y, sizeWidth, detail.height());
        p.drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter, row.size);
        const int dateWidth = sizeRect.left() - 4 - (rc.left + kPad);
        p.drawText(QRect(rc.left + kPad, y, std::max(dateWidth, 0), detail.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   FitTextWithEllipsis(row.date, detail, dateWidth));
        y += detail.height() + 4;
        if (!row.description.isEmpty()) {
            p.setPen(kDescription);
            const QRect box(rc.left + kPad, y, rc.Width() - 2 * kPad, rc.bottom - y);
            const QRect used = p.boundingRect(box, Qt::TextWordWrap, row.description);
            p.drawText(box, Qt::TextWordWrap, row.description);
            y += used.height() + 4;
        }
        if (row.page >= 0)
            p.drawText(QRect(rc.left + kPad, y, rc.Width() - 2 * kPad, detail.height()), Qt::AlignLeft,
                       LoadLangString(IDS_NAV_PAGE) + QStringLiteral(" %1").arg(row.page + 1));
    }
}

void CBrxEdt_NavAttachmentView::OnLButtonDown(UINT, CPoint pt)
{
    m_pressed = RowAt(pt);
    if (m_pressed < 0 && m_selected >= 0) {
        m_selected = -1;
        update();
    }
}

void CBrxEdt_NavAttachmentView::OnLButtonUp(UINT, CPoint pt)
{
    const int row = RowAt(pt);
    if (row >= 0 && row == m_pressed && row != m_selected) {
        m_selected = row;
        if (m_hovered == row)
            m_hovered = -1;
        update();
    }
    m_pressed = -1;
}

void CBrxEdt_NavAttachmentView::OnMouseMove(UINT, CPoint pt)
{
    int row = RowAt(pt);
    if (row == m_selected)
        row = -1;
    if (row != m_hovered) {
        m_hovered = row;
        update();
    }
}

void CBrxEdt_NavAttachmentView::OnMouseLeave()
{
    if (m_hovered >= 0) {
        m_hovered = -1;
        update();
    }
}

BOOL CBrxEdt_NavAttachmentView::OnMouseWheel(UINT, short delta, CPoint)
{
    ScrollTo(m_scroll - delta * kWheelStep / 120);
    update();
    return TRUE;
}

void CBrxEdt_NavAttachmentView::Message(UINT textId, const QString& a, const QString& b, UINT type)
{
    QString text = LoadLangString(textId).arg(a);
    if (!b.isEmpty())
        text = text.arg(b);
    MessageBox(this, text, QString(), type);
}

// ---- commands ----

void CBrxEdt_NavAttachmentView::AddAttachments()
{
    if (!m_editor.Manager())
        return;
    QFileDialog dialog(this, QString(), QString(), DialogFilter());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return;
    AddFiles(dialog.selectedFiles());
}

void CBrxEdt_NavAttachmentView::AddFiles(const QStringList& paths)
{
    const QStringList skipped = m_editor.Add(paths);
    if (!skipped.isEmpty()) {
        QStringList names;
        for (const QString& s : skipped)
            names << QDir::toNativeSeparators(s);
        Message(IDS_ATTACH_SKIPPED, names.join('\n'), {}, MB_ICONWARNING);
    }
}

void CBrxEdt_NavAttachmentView::OpenAttachment()
{
    IPdfEngineAttachmentMgr* m = m_editor.Manager();
    if (!m || m_selected < 0)
        return;
    const int index = m_rows[size_t(m_selected)].index;
    QString name;
    QByteArray bytes;
    bool read = false;
    {
        const RecordingsCalledOff off(EngineDocument());
        name = m->GetName(index);
        read = m->GetData(index, &bytes);
    }
    const QString safe = SafeAttachmentName(name);
    if (!read) {
        Message(IDS_ATTACH_UNREADABLE, safe, {}, MB_ICONWARNING);
        return;
    }
    const bool pdf = IsPdfAttachment(safe, bytes);
    // Programs and scripts are never written out for opening, whatever they claim to be.
    if (!pdf && IsProgramOrScript(safe, bytes)) {
        Message(IDS_ATTACH_REFUSE_PROGRAM, safe, {}, MB_ICONWARNING);
        return;
    }
    if (!pdf && MessageBox(this, LoadLangString(IDS_ATTACH_CONFIRM_OPEN).arg(safe), QString(),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString folder = NewPrivateOpenFolder();
    const QString path = folder.isEmpty() ? QString() : QDir(folder).filePath(safe);
    if (path.isEmpty() || !WriteAttachmentFile(path, bytes, true)) {
        Message(IDS_ATTACH_WRITE_FAILED, safe, QDir::toNativeSeparators(folder), MB_ICONWARNING);
        return;
    }
    if (pdf) {
        if (IAppServices* app = GetAppServices())
            app->OpenDocument(path);
        return;
    }
    OpenFileExternally(path);
}

IPdfEngineDocument* CBrxEdt_NavAttachmentView::EngineDocument() const
{
    return m_doc ? m_doc->GetEngineDocument() : nullptr;
}

QString CBrxEdt_NavAttachmentView::AttachmentName(int index)
{
    IPdfEngineAttachmentMgr* m = m_editor.Manager();
    const RecordingsCalledOff off(EngineDocument());
    return m ? m->GetName(index) : QString();
}

void CBrxEdt_NavAttachmentView::SaveAttachmentAs()
{
    IPdfEngineAttachmentMgr* m = m_editor.Manager();
    if (!m || m_selected < 0)
        return;
    const QString safe = SafeAttachmentName(AttachmentName(m_rows[size_t(m_selected)].index));
    QFileDialog dialog(this, QString(), safe, DialogFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    WriteAttachmentTo(dialog.selectedFiles().front());
}

bool CBrxEdt_NavAttachmentView::WriteAttachmentTo(const QString& path)
{
    IPdfEngineAttachmentMgr* m = m_editor.Manager();
    if (!m || m_selected < 0)
        return false;
    const int index = m_rows[size_t(m_selected)].index;
    QByteArray bytes;
    bool read = false;
    {
        const RecordingsCalledOff off(EngineDocument());
        read = m->GetData(index, &bytes);
    }
    const QString safe = SafeAttachmentName(AttachmentName(index));
    if (!read) {
        Message(IDS_ATTACH_UNREADABLE, safe, {}, MB_ICONWARNING);
        return false;
    }
    if (!WriteAttachmentFile(path, bytes, false)) {
        Message(IDS_ATTACH_WRITE_FAILED, safe, QDir::toNativeSeparators(path), MB_ICONWARNING);
        return false;
    }
    ShowFileInFolder(QFileInfo(path).absoluteFilePath());
    return true;
}

void CBrxEdt_NavAttachmentView::EditDescription()
{
    IPdfEngineAttachmentMgr* m = m_editor.Manager();
    if (!m || m_selected < 0)
        return;
    const int index = m_rows[size_t(m_selected)].index;
    CAttachmentDescDlg dlg(this);
    CRect anchor = RowRect(m_selected);
    ClientToScreen(&anchor);
    dlg.m_rcAnchor = anchor;
    {
        const RecordingsCalledOff off(EngineDocument());
        dlg.m_strDescription = m->GetDescription(index);
    }
    // An emptied text keeps the description as it was.
    if (dlg.DoModal() == IDOK && !dlg.m_strDescription.isEmpty())
        m_editor.SetDescription(index, dlg.m_strDescription);
}

void CBrxEdt_NavAttachmentView::DeleteAttachment()
{
    if (m_selected < 0 || m_selected >= int(m_rows.size()))
        return;
    const int index = m_rows[size_t(m_selected)].index;
    m_editor.Delete(index);
}

#include "moc_NavAttachmentView.cpp"
