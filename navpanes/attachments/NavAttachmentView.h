#pragma once
// The attachments pane: the files embedded in the document, one row each (icon, name, size, date,
// description, page), under a caption bar that adds, opens, describes, saves and deletes them.
// Opening writes a copy into the program's private folder first: PDFs open in the program, other
// types only after the user agreed, programs and scripts never.

#include "navpanes/NavViewCaption.h"
#include "navpanes/attachments/AttachmentEditor.h"
#include "platform/Wnd.h"

#include <QFont>
#include <QImage>
#include <QPointer>

#include <vector>

class IPdfEngineDocument;
class CBrxEdt_PDFView;
class IDocServices;

class CNavAttachmentCaption : public CNavViewCaption {
    Q_OBJECT
public:
    explicit CNavAttachmentCaption(QWidget* parent = nullptr);
};

class CBrxEdt_NavAttachmentView : public CWnd {
    Q_OBJECT
public:
    CBrxEdt_NavAttachmentView(QWidget* parent, IDocServices* doc, CBrxEdt_PDFView* pageView);
    ~CBrxEdt_NavAttachmentView() override;

    // The document was read again: the list follows the new file.
    void Reload();
    CAttachmentEditor& Editor() { return m_editor; }

    // The commands; those on one attachment act on the selected row.
    void AddAttachments();
    void AddFiles(const QStringList& paths);
    void OpenAttachment();
    void SaveAttachmentAs();
    // Writes the selected attachment to the path; shows the file in its folder when written.
    bool WriteAttachmentTo(const QString& path);
    void EditDescription();
    void DeleteAttachment();

    int GetRowCount() const { return int(m_rows.size()); }
    int GetSelected() const { return m_selected; }
    void Select(int index);
    // The row whose name is `text`, or -1; its rectangle in client coordinates.
    int FindRow(const QString& text) const;
    CRect RowRect(int index) const;
    // The size as the row shows it ("1 KB", "3 MB").
    static QString SizeText(qint64 bytes);

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPt) override;

private:
    struct Row {
        int index = 0;
        CRect rect; // list coordinates, before scrolling
        QString name, description, date, size;
        int page = -1;
    };
    void Rebuild();
    // The document the pane reads; each read is a user's action, made with its recordings called off.
    IPdfEngineDocument* EngineDocument() const;
    QString AttachmentName(int index);
    void Layout();
    int Measure(const Row& row, int width) const;
    int RowAt(CPoint pt) const;
    void ScrollTo(int pos);
    int ContentHeight() const;
    void Message(UINT textId, const QString& a, const QString& b = {}, UINT type = 0);

    IDocServices* m_doc;
    QPointer<CBrxEdt_PDFView> m_pageView;
    CAttachmentEditor m_editor;
    std::vector<Row> m_rows;
    int m_selected = -1, m_hovered = -1, m_pressed = -1;
    int m_scroll = 0; // pixels scrolled down
    QFont m_nameFont, m_detailFont;
    QImage m_fileIcon;
};
