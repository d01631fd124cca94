#pragma once
// One file of a drawn file list: a row (file icon, name, cloud mark, the entry's buttons, date,
// size, status picture) or a grid tile (page thumbnail, name, date and size, buttons). Entries
// are windowless: the list window lays them out, routes the mouse to them and draws them.

#include "ui/DrawButton.h"

#include <QFont>
#include <QImage>

#include <memory>

// A button of an entry: its command and its icon under the skin folder.
struct FileItemButtonRow {
    int command;
    const char* icon;
};
// The star (34252) and more (34253) buttons every file list gives its entries.
extern const FileItemButtonRow kFileItemButtonTable[2];

// The more button: opens the list's entry menu, offering Star or Unstar as the entry is.
class CFileItemButton : public CDrawButton {
public:
    void SetOfferStar(bool offer) { m_offerStar = offer; }
    bool GetOfferStar() const { return m_offerStar; }
    void OnLButtonDown(CPoint pt) override;
    void OnLButtonUp(CPoint pt) override;

private:
    bool m_offerStar = true;
};

class CFileItem : public CDrawButton {
public:
    CFileItem();
    ~CFileItem() override;

    // The path becomes the entry's file; the row's icon is loaded at 24 x 24 (tiles load none);
    // the buttons are built unless the entry is plain or has no table.
    BOOL Create(const QString* text, const QString* tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                const QString& iconPath, int commandId) override;
    // Path, display name, and the size and date texts from the file (kept when it cannot be read).
    virtual void SetFile(const QString& path);
    void SetRect(const CRect& rc) override;
    void Draw(CDC* dc) override;
    // Clicks are the list window's.
    void OnLButtonDown(CPoint) override {}
    void OnLButtonUp(CPoint) override {}

    void SetPlain(bool plain) { m_plain = plain; }
    void SetSmallFont(const QFont& font) { m_smallFont = font; }
    void SetButtonTable(const FileItemButtonRow* rows, int count);
    void SetCloudId(const QString& id) { m_cloudId = id; }
    void SetDateText(const QString& text) { m_dateText = text; }
    void SetSizeText(const QString& text) { m_sizeText = text; }
    void SetShowDate(bool show) { m_showDate = show; }
    void SetToolsVisible(bool visible) { m_toolsVisible = visible; }
    void SetCloudIcons(const QImage& first, const QImage& second);
    // Pictures for status 1, 0 and 2, in that order.
    void SetStatusIcons(const QImage& status1, const QImage& status0, const QImage& status2);
    void SetStarred(bool starred);
    void SetCloudMark(int state);
    // -1 none, 0 done, 1 (no picture), 2 failed.
    void SetStatus(int state);

    const QString& GetFilePath() const { return m_path; }
    const QString& GetName() const { return m_text; }
    const QString& GetCloudId() const { return m_cloudId; }
    const QString& GetDateText() const { return m_dateText; }
    const QString& GetSizeText() const { return m_sizeText; }
    bool IsStarred() const { return m_starred; }
    int GetStatus() const { return m_status; }
    CRect GetNameRect() const { return m_nameRect; }
    CRect GetDateRect() const { return m_dateRect; }
    CRect GetSizeRect() const { return m_sizeRect; }
    // The entry's button under the point; null without buttons or while they are hidden.
    CDrawButton* HitTestButton(CPoint pt) const;
    CDrawButtonGroup* GetButtons() const { return m_buttons.get(); }
    // Repaints the entry (one pixel around it) on the host.
    void InvalidateEntry() const;

protected:
    virtual int ButtonIconSize() const { return 24; }
    void Layout();
    const QImage& StatusImage(int status) const;
    void DrawButtons(CDC* dc, bool all);
    int TextWidth(const QString& text, const QFont& font) const;
    int TextHeight(const QFont& font) const;
    QFont NameFont() const;

    bool m_plain = true;
    QString m_path;
    int m_cloudMark = 0;
    int m_status = -1;
    bool m_starred = false;
    bool m_showDate = true;
    QImage m_cloudIcons[2];
    QImage m_statusIcons[3]; // status 1, 0, 2
    QString m_dateText, m_sizeText, m_cloudId;
    CRect m_nameRect, m_dateRect, m_sizeRect, m_markRect, m_statusRect;
    std::unique_ptr<CDrawButtonGroup> m_buttons;
    QFont m_smallFont;
    const FileItemButtonRow* m_table = nullptr;
    int m_tableCount = 0;
    bool m_toolsVisible = true;
};

// The same file as a grid tile with its page thumbnail. The list window makes the thumbnail on a
// worker and hands it over; until then the tile keeps a placeholder space.
class CFileItemEx : public CFileItem {
public:
    BOOL Create(const QString* text, const QString* tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                const QString& iconPath, int commandId) override;
    void SetRect(const CRect& rc) override;
    void Draw(CDC* dc) override;
    void SetThumbnail(const QImage& thumbnail);
    const QImage& GetThumbnail() const { return m_thumbnail; }
    bool HasThumbnail() const { return !m_thumbnail.isNull(); }

protected:
    int ButtonIconSize() const override { return 16; }

private:
    QImage m_thumbnail;
};
