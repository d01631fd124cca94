/*
 * Lays out, paints and drives the start page, whose buttons and tiles are drawn objects in one
 * window while its lists are child windows. The constructor builds the buttons from the tables
 * below; OnSize then computes the rectangles that OnPaint draws and the mouse handlers test, so a
 * layout has to come before both. Mouse events reach a button through HitTest, and OnCommand turns
 * commands into a page switch or a call of OnToolTile, which sends File Open or hands a request to
 * the batch launcher. m_currentPage, 1 to 4, selects the list window and decides whether the page
 * may scroll.
 */
#include "home/HomePageWnd.h"

#include "app/AppServices.h"
#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "home/ClassicLists.h"
#include "home/CloudFileList.h"
#include "home/FileListWnd.h"
#include "home/StarFileList.h"
#include "platform/DC.h"
#include "platform/Rounding.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/ElidedText.h"
#include "ui/controls/SkinIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Cuts toward zero. The layout adds 0.5 beforehand where it wants a positive value rounded: 27.6 +
// 0.5 gives 28.
int Trunc(double x) { return int(x); }

struct NavRow {
    UINT command;
    UINT title;
    const char* fallback;
    const char* icon;
};
// Row order is page order: ShowPage(n) checks button n - 1 and shows window n - 1, so a row moved
// here must also move in ShowPage's window array and in OnCommand.
constexpr NavRow kNavRows[] = {
    {ID_HOME_SHOW_RECENT, IDS_RECENT_FILES, "Recent Files", "FileItemTools/RecentIcon.pdf"},
    {ID_HOME_SHOW_STARRED, IDS_STARRED_FILES, "Starred Files", "FileItemTools/starred.pdf"},
    {ID_HOME_SHOW_CLOUD, IDS_RADEDARU_VORED, "Radedaru Vored", "FileItemTools/filecloud.pdf"},
    {ID_HOME_SHOW_CLASSIFIED, IDS_CLASSIFICATION_FILES, "Classification Files", "FileItemTools/classicIcon.pdf"},
};

struct TileRow {
    UINT command;
    UINT title;
    UINT description;
    const char* icon;
};
constexpr TileRow kTileRows[] = {
    {ID_HOME_TILE_EDIT, IDS_EDIT_TILE, IDS_EDIT_TEXTS_IMAGES, "HomeTools/Edit.pdf"},
    {ID_CREATE_PDF, IDS_CREATE_PDF, IDS_CREATE_NEW_PDF, "HomeTools/CreatePDF.pdf"},
    {ID_HOME_TILE_CONVERT, IDS_CONVERT_PDF, IDS_CONVERT_PDF_OTHER_FORMAT, "HomeTools/CovertWord.pdf"},
    {ID_HOME_TILE_COMBINE, IDS_COMBINE_PDF, IDS_COMBINE_MULTIPLE_PDFS_INTO_ONE, "HomeTools/CombinPDF.pdf"},
    {ID_HOME_TILE_SPLIT, IDS_SPLIT_PDF, IDS_SPLIT_PDFS_PAGE_COUNT_SIZE, "HomeTools/SplitPDF.pdf"},
    {ID_HOME_TILE_COMPRESS, IDS_COMPRESS, IDS_TIP_COMPRESS, "HomeTools/CmprsBig.pdf"},
};

struct BatchRow {
    UINT command;
    int mode;
    const char* operation;
    UINT title;
    const char* ext;
};
// What a command asks of the batch dialog, looked up by BatchRequestFor. OnToolTile starts nothing
// for a command without a row, apart from the Edit and Open commands it handles itself.
constexpr BatchRow kBatchRows[] = {
    {ID_CREATE_PDF, 2, "", IDS_CREATE_PDF, ".pdf"},
    {ID_HOME_TILE_COMBINE, 8, "combin", IDS_COMBINE_PDF, ".pdf"},
    {ID_HOME_TILE_SPLIT, 9, "split", IDS_SPLIT_PDF, ".pdf"},
    {ID_HOME_TILE_OCR, 3, "pdf-to-ocr", IDS_TITLE_OCR, ".pdf"},
    {ID_HOME_TILE_CONVERT, 1, "pdf-to-word", IDS_PDF_WORD, ".docx"},
    {ID_HOME_TILE_COMPRESS, 10, "compress", IDS_COMPRESS, ".pdf"},
};

// The system's UI face for the code page: one face here, the platform's sans serif.
QFont HomeFont(double pixels, int weight)
{
    // Two weights come out: bold from 700 up, normal below. The pixel size is cut, so 18 at scale
    // 1.25 gives 22, not 22.5.
    return InterfaceFont(Trunc(pixels), weight >= 700 ? QFont::Bold : QFont::Normal);
}

QSize TextSize(const QFont& font, const QString& text)
{
    const QFontMetrics fm(font);
    // The height is the font's line height whatever the text, so a translation changes widths but
    // not the rows.
    return QSize(fm.horizontalAdvance(text), fm.height());
}

} // namespace

// ---- tiles

void CHomeToolTile::Draw(CDC* dc)
{
    // Painted back to front: white base, lit background, icon, texts and last the outline, so that
    // nothing covers it.
    QPainter* p = dc->GetPainter();
    if (!p || !m_visible)
        return;
    const QRect r = m_rect.ToQt().adjusted(0, 0, -1, -1);
    // Being disabled wins over hover and check, here and in the choice of picture and colours
    // below.
    const bool lit = (m_hover || m_checked) && !m_disabled;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::white);
    p->drawRoundedRect(r, 4, 4);
    if (lit && !m_background.isNull())
        p->drawImage(QPoint(m_rect.left + 1, m_rect.top + 1), m_background);
    int textX = m_rect.left + 12;
    const QImage& icon = StateImage(m_disabled ? 3 : lit ? 1 : 0);
    if (!icon.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(r, 4, 4);
        p->setClipPath(clip);
        p->drawImage(QPoint(m_rect.left + 12, m_rect.top + 12), icon);
        // The rounded clip is for the icon alone; the texts are limited by their own rectangles.
        p->setClipping(false);
        // With the tile at 0 and a 40-pixel icon the texts start at 12 + 40 + 12 = 64; without an
        // icon they start at 12.
        textX += PictureSize(icon).width() + 12;
    }
    const QColor title = m_disabled ? QColor(170, 170, 170) : lit ? QColor(251, 251, 251) : QColor(51, 51, 51);
    const QColor desc = m_disabled ? QColor(190, 190, 190) : lit ? QColor(251, 251, 251) : QColor(153, 153, 153);
    int titleBottom = m_rect.top + 12;
    if (m_font && !m_text.isEmpty()) {
        p->setFont(*m_font);
        p->setPen(title);
        const QSize size = TextSize(*m_font, m_text);
        // A narrow tile cuts its title with an ellipsis; the tooltip names the tool in full.
        const QRect tr(textX, m_rect.top + 12, std::max(0, m_rect.right - 8 - textX), size.height());
        p->drawText(tr, Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetrics(*m_font).elidedText(m_text, Qt::ElideRight, tr.width()));
        // QRect::bottom() is the last row inside the rectangle, hence the + 1.
        titleBottom = tr.bottom() + 1;
    }
    if (!m_tooltip.isEmpty()) {
        p->setPen(desc);
        DrawWrappedElidedText(
            *p, QRect(textX, titleBottom + 8, m_rect.right - 8 - textX, m_rect.bottom - 8 - titleBottom - 8),
            m_descFont, m_tooltip);
    }
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(QColor(204, 204, 204), 1));
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p->restore();
}

void CHomeToolGroup::Layout()
{
    // Gives the tiles one common size and places them row by row. The wrap width is compared with
    // right edges, so it is a true width only for an origin at x = 0; OnSize therefore lays out at
    // (0, 0) and moves the group afterwards.
    const int n = GetCount();
    if (n == 0)
        return;
    const int g = m_spacing;
    const int ox = m_origin.x, oy = m_origin.y, ww = m_wrapWidth;
    const int minimum = Trunc(200 * m_scale), maximum = Trunc(480 * m_scale);
    int tileHeight = Trunc(98 * m_scale);
    // Tries all tiles in one row. At scale 1, six tiles with gaps of 8 in 3000 pixels get 2960 / 6
    // = 493, held to 480 and made 148 high instead of 98; in 1000 pixels they get 160, raised to
    // 200.
    int w = (ww - (n - 1) * g) / n;
    if (w > maximum) {
        w = maximum;
        tileHeight = Trunc(148 * m_scale);
    } else if (w < minimum) {
        w = minimum;
    }
    // Fewer tiles per row, widened to fill it, when the minimum does not fit.
    for (int i = 0, x = ox; i < n; ++i) {
        const int right = x + w;
        if (right > ww) {
            // Here i tiles fit and share the row evenly: at 200 wide the fifth tile would end at
            // 1032, past 1000, so w becomes (1000 - 24) / 4 = 244. With i at 0 not even one fits;
            // w keeps the minimum and nothing is divided by zero.
            if (i > 0)
                w = (ww - (i - 1) * g) / i;
            break;
        }
        x = right + g;
    }
    m_tileWidth = w;
    m_tileHeight = tileHeight;
    int x = ox, y = oy;
    CRect bounds;
    for (int i = 0; i < n; ++i) {
        CRect rc(x, y, x + w, y + tileHeight);
        // In the same example the fifth tile would start at 1008, so it opens a second row at y =
        // 98 + 8 = 106.
        if (rc.right > ww) {
            x = ox;
            y += tileHeight + g;
            rc = CRect(x, y, x + w, y + tileHeight);
        }
        m_items[size_t(i)]->SetRect(rc);
        x = rc.right + g;
        if (i == 0)
            bounds = rc;
        else
            bounds.UnionRect(bounds, rc);
    }
    m_rect = bounds;
}

// ---- the page

CHomePageWnd::CHomePageWnd(QWidget* parent) : CWnd(parent)
{
    // Without tracking, moves arrive only while a button is held and nothing would light up under
    // the pointer.
    setMouseTracking(true);
    if (auto* app = GetVorelApp()) {
        float sx = 1, sy = 1;
        app->GetScreenScale(&sx, &sy);
        m_s = sx;
        m_sy = sy;
    }
    const double s = m_s;
    m_captionFont = HomeFont(20 * s, 700);
    m_panelFont = HomeFont(20 * s, 400);
    m_tileTitleFont = HomeFont(16 * s, 700);
    m_tileTextFont = HomeFont(16 * s, 400);
    m_navFont = HomeFont(18 * s, 400);
    m_openIcon =
        RenderSkinIcon(SkinPath(QStringLiteral("HomeTools/Open.pdf")), 0, RoundToInt(64 * s), RoundToInt(64 * m_sy));

    m_nav = std::make_unique<CToolButtonGroup>(this, TRUE);
    m_nav->SetSpacing(RoundToInt(12 * m_sy));
    m_nav->SetStretch(TRUE);
    for (const NavRow& row : kNavRows) {
        auto* button = new CToolButton;
        button->SetIconSize(RoundToInt(24 * s), RoundToInt(24 * s));
        button->SetFont(m_navFont);
        button->SetPaddingX(RoundToInt(8 * s));
        button->SetPaddingY(RoundToInt(8 * s));
        button->SetTextColor(RGB(47, 47, 47));
        button->SetHoverTextColor(RGB(255, 255, 255));
        button->SetCheckedTextColor(RGB(255, 255, 255));
        button->SetBkColor(RGB(217, 237, 253));
        button->Create(LoadLangString(row.title), QString(), CRect(), this, this,
                       SkinPath(QString::fromLatin1(row.icon)), int(row.command));
        m_nav->Add(button);
    }
    // Has to follow the loop that adds the buttons, as the result is used without a null test.
    m_checkedNav = m_nav->FindById(ID_HOME_SHOW_RECENT);
    m_checkedNav->SetCheck(TRUE);

    m_openGroup = std::make_unique<CDrawButtonGroup>(this, FALSE);
    auto* open = new CHomeNavButton;
    open->SetIconSize(RoundToInt(32 * s), RoundToInt(32 * s));
    open->SetFont(m_panelFont);
    open->SetPaddingX(Trunc(20 * s));
    open->SetShowText(FALSE);
    open->SetTextColor(RGB(255, 255, 255));
    open->SetHoverTextColor(RGB(255, 255, 255));
    open->SetBkColor(RGB(235, 146, 219));
    open->Create(QString(), QString(), CRect(), this, nullptr, SkinPath(QStringLiteral("HomeTools/OpenArrow.pdf")),
                 int(ID_FILE_OPEN));
    m_openGroup->Add(open);

    m_tools = std::make_unique<CHomeToolGroup>(this, s);
    m_tools->SetSpacing(Trunc(8 * s));
    for (const TileRow& row : kTileRows) {
        auto* tile = new CHomeToolTile;
        tile->SetFont(m_tileTitleFont);
        tile->SetTextFont(m_tileTextFont);
        tile->SetIconSize(Trunc(40 * s), Trunc(40 * s));
        tile->Create(row.title > 0 ? LoadLangString(row.title) : QString(),
                     row.description > 0 ? LoadLangString(row.description) : QString(), CRect(), this, this,
                     SkinPath(QString::fromLatin1(row.icon)), int(row.command));
        m_tools->Add(tile);
    }
    // No launcher is set yet, so this greys the tiles other than Edit until SetBatchLauncher
    // supplies one.
    UpdateTileStates();

    // The visible list must match the navigation button checked above; the other three wait hidden
    // for ShowPage.
    m_recent = new CFileListWnd(this);
    m_recent->SetListBackground(RGB(217, 237, 253));
    m_recent->show();
    m_starred = new CStarFileList(this);
    m_starred->hide();
    m_cloud = new CCloudFilePage(this);
    m_cloud->hide();
    m_groups = new CClassicGroupList(this);
    m_groups->hide();
}

CHomePageWnd::~CHomePageWnd() = default;

CFileListWnd* CHomePageWnd::RecentList() const { return m_recent; }
CStarFileList* CHomePageWnd::StarList() const { return m_starred; }
CCloudFilePage* CHomePageWnd::CloudPage() const { return m_cloud; }
CClassicGroupList* CHomePageWnd::GroupList() const { return m_groups; }

void CHomePageWnd::SetBatchLauncher(std::function<void(const BatchTileRequest&)> launcher)
{
    // An empty function is accepted too and greys the batch tiles again.
    m_batch = std::move(launcher);
    UpdateTileStates();
    update();
}

void CHomePageWnd::UpdateTileStates()
{
    // Edit PDF only needs File Open; the others need the batch dialog.
    for (int i = 0; i < m_tools->GetCount(); ++i) {
        CDrawButton* tile = m_tools->GetAt(i);
        // The conditional binds last: (Edit tile or launcher set) ? TRUE : FALSE.
        tile->Enable(UINT(tile->GetId()) == ID_HOME_TILE_EDIT || m_batch ? TRUE : FALSE);
    }
}

void CHomePageWnd::OnIdleUpdateCmdUI() { UpdateTileStates(); }

void CHomePageWnd::ClearCloudList()
{
    if (m_cloud)
        m_cloud->ClearCloudList();
}

bool CHomePageWnd::BatchRequestFor(UINT command, BatchTileRequest* request)
{
    // The request is written only when a row matches; otherwise it is left as it came.
    for (const BatchRow& row : kBatchRows)
        if (row.command == command) {
            request->mode = row.mode;
            request->operation = QString::fromLatin1(row.operation);
            request->title = LoadLangString(row.title);
            request->outputExt = QString::fromLatin1(row.ext);
            return true;
        }
    return false;
}

CWnd* CHomePageWnd::CurrentListWindow() const
{
    // Pages 3 and 4 answer with an inner window: the cloud page's list, and the open group's file
    // list or, with none open, the list of groups.
    switch (m_currentPage) {
    case 2:
        return m_starred;
    case 3:
        return m_cloud ? m_cloud->List() : nullptr;
    case 4:
        return m_groups && m_groups->OpenFileList() ? static_cast<CWnd*>(m_groups->OpenFileList())
                                                    : static_cast<CWnd*>(m_groups);
    default:
        return m_recent;
    }
}

void CHomePageWnd::ShowPage(int page)
{
    if (page < 1 || page > 4)
        return;
    // Set before the OnSize call below, which reads it to decide on scrolling.
    m_currentPage = page;
    CWnd* windows[] = {m_recent, m_starred, m_cloud, m_groups};
    // The other windows go before the new one comes, so that two lists do not stand over each
    // other in between.
    for (int i = 0; i < 4; ++i)
        if (windows[i] && i + 1 != page)
            windows[i]->ShowWindow(SW_HIDE);
    if (windows[page - 1])
        windows[page - 1]->ShowWindow(SW_SHOW);
    CheckNav(m_nav->GetAt(page - 1));
    OnSize(0, width(), height()); // only the Recent Files page scrolls as a whole
}

void CHomePageWnd::CheckNav(CDrawButton* button)
{
    // Leaves early for the button already checked, so exactly one stays checked through a switch.
    if (!button || button == m_checkedNav)
        return;
    if (m_checkedNav)
        m_checkedNav->SetCheck(FALSE);
    m_checkedNav = button;
    button->SetCheck(TRUE);
}

void CHomePageWnd::OnSize(UINT, int W, int H)
{
    // A window without area gives no usable layout; the previous one stays.
    if (W <= 0 || H <= 0)
        return;
    const double s = m_s;
    // Navigation comes first: its width sets the left pane, from whose right edge the content is
    // placed.
    m_nav->SetOrigin(CPoint(RoundToInt(8 * s), RoundToInt(32 * s)));
    m_nav->Layout();
    const CRect N = m_nav->GetRect();
    m_leftPane = CRect(0, 0, N.right + RoundToInt(8 * s), H);
    // Wide windows keep 100 pixels of air on each side of the content; narrow ones give it up
    // before the tiles shrink below their minimum.
    const int free = W - m_leftPane.Width();
    // At scale 1, 1000 free pixels leave 1000 - 200.5 = 799.5, cut to 799, for the content; 600
    // free pixels leave 559.
    const int cw = Trunc(free - (free >= RoundToInt(640 * s) ? 200 * s + 0.5 : 40 * s + 0.5));

    if (m_caption.isEmpty())
        m_caption = LoadLangString(IDS_HOME_OPEN_FILES);
    if (m_hint.isEmpty())
        m_hint = LoadLangString(IDS_HOME_DROP_HINT);
    if (m_toolsCaption.isEmpty())
        m_toolsCaption = LoadLangString(IDS_HOME_COMMON_TOOLS);
    const QSize caption = TextSize(m_captionFont, m_caption);
    const QSize hint = TextSize(m_panelFont, m_hint);
    const QSize tools = TextSize(m_captionFont, m_toolsCaption);
    int y = caption.height();
    y = Trunc(y + 4 * s + 0.5);
    y += RoundToInt(20 * s);
    y += hint.height();
    y = Trunc(y + 4 * s + 0.5);
    y += RoundToInt(2 * s);
    y += RoundToInt(106 * s);
    m_toolsCaptionRect = CRect(0, y, tools.width(), y + tools.height());
    y += tools.height();
    y = Trunc(y + 4 * s + 0.5);
    y += RoundToInt(20 * s);

    m_tools->SetWrapWidth(cw);
    m_tools->SetOrigin(CPoint(0, 0));
    m_tools->Layout();
    // T is a copy of the tiles' bounds and has to be moved by hand. Further down the two part: T
    // gives the height of the tools panel, while the group itself is fitted into that panel.
    CRect T = m_tools->GetRect();
    T.OffsetRect(0, y);
    m_tools->Offset(0, y);
    // Below the tiles' bottom: when even one tile does not fit, the first one already stands a
    // row below the group's origin.
    y = T.bottom + RoundToInt(20 * s);
    y += RoundToInt(2 * s);

    // The tile size is known only after Layout. The background is 2 pixels smaller each way to
    // stay inside the outline, and never below 1.
    int tw = 0, th = 0;
    m_tools->GetTileSize(&tw, &th);
    m_tileBackground = RenderSkinIcon(SkinPath(QStringLiteral("HomeTools/toolitembackground.pdf")), 0,
                                      std::max(1, tw - 2), std::max(1, th - 2));
    for (int i = 0; i < m_tools->GetCount(); ++i)
        static_cast<CHomeToolTile*>(m_tools->GetAt(i))->SetBackground(m_tileBackground);

    int x0 = 0;
    // Centres the content right of the pane: with a 200-pixel pane, W = 1200 and cw = 799 it
    // starts at 200 + 201 / 2 + 1 = 301.
    if (cw < W)
        x0 = m_leftPane.right + (W - m_leftPane.Width() - cw) / 2 + 1;
    const int m = RoundToInt(20 * s);
    m_captionRect = CRect(x0, m, x0 + caption.width(), m + caption.height());
    const int panelTop = Trunc(m_captionRect.bottom + 4 * s + 0.5);
    m_openPanel = CRect(m_captionRect.left, panelTop, m_captionRect.left + cw,
                        panelTop + RoundToInt(106 * s) + RoundToInt(20 * s));
    m_openGroup->SetOrigin(CPoint(Trunc(m_openPanel.right - (84 * s + 0.5)),
                                  Trunc(m_openPanel.top + (m_openPanel.Height() - (24 * s + 0.5)) / 2)));
    m_openGroup->Layout();

    m_toolsCaptionRect.OffsetRect(x0, m);
    T.OffsetRect(x0, m);
    const int toolsTop = Trunc(m_toolsCaptionRect.bottom + 4 * s + 0.5);
    m_toolsPanel =
        CRect(m_toolsCaptionRect.left, toolsTop, m_toolsCaptionRect.left + cw, T.bottom + RoundToInt(20 * s));
    // The group goes to the pane's edge first and is then pushed to 1 pixel inside the panel, in
    // the example above from 201 to 302.
    m_tools->Offset(m_leftPane.right + 1, m);
    const CRect G = m_tools->GetRect();
    // Happens when the smallest tile is wider than the content: the panel grows to hold it, and
    // the recent list, which takes its right edge from the panel, grows too.
    if (G.Width() > m_toolsPanel.Width())
        m_toolsPanel.right = m_toolsPanel.left + G.Width();
    if (G.left < m_toolsPanel.left + 1)
        m_tools->Offset(m_toolsPanel.left + 1 - G.left, 0);

    const int listTop = Trunc(y + 12 * s + 0.5) + m;
    // The list keeps room for its header and a few rows; below that the page scrolls instead.
    const int contentHeight = listTop + RoundToInt(260 * s);
    // A content height of 760 in a 700-pixel window gives the range 0 to 60; in an 800-pixel
    // window nothing scrolls and the list takes the extra height.
    const bool scrolls = m_currentPage == 1 && contentHeight > H;
    if (!m_scrollBar) {
        m_scrollBar = new QScrollBar(Qt::Vertical, this);
        // Scrolling runs the whole layout again, which starts from unscrolled positions and
        // applies the new offset at its end.
        connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
            if (value != m_scrollY) {
                m_scrollY = value;
                OnSize(0, width(), height());
            }
        });
    }
    const int barWidth = m_scrollBar->sizeHint().width();
    // A window made taller shortens the range, so an old offset may lie past its end; pages that
    // do not scroll go back to 0.
    m_scrollY = scrolls ? std::clamp(m_scrollY, 0, contentHeight - H) : 0;
    {
        // setRange and setValue can emit valueChanged, which would call OnSize from within itself.
        const QSignalBlocker quiet(m_scrollBar);
        m_scrollBar->setRange(0, scrolls ? contentHeight - H : 0);
        m_scrollBar->setPageStep(H);
        m_scrollBar->setSingleStep(RoundToInt(40 * s));
        m_scrollBar->setValue(m_scrollY);
    }
    m_scrollBar->setGeometry(W - barWidth, 0, barWidth, H);
    m_scrollBar->setVisible(scrolls);
    const int dy = -m_scrollY;
    // Right only because these rectangles were rebuilt above; on kept ones the offset would add up
    // with each call.
    for (CRect* r : {&m_captionRect, &m_openPanel, &m_toolsCaptionRect, &m_toolsPanel})
        r->OffsetRect(0, dy);
    m_openGroup->Offset(0, dy);
    m_tools->Offset(0, dy);
    // The layout has put the open arrow back at its resting place, so the hover flag must drop
    // with it; otherwise the next move outside the panel would shift the arrow 10 pixels too far
    // left.
    m_panelHover = false;
    // QRect built from two points includes the second one, hence the - 1. In the 760 by 700
    // example the bottom is 759, and at full scroll 759 - 60 = 699, the window's last row.
    if (m_recent)
        m_recent->setGeometry(
            QRect(QPoint(m_captionRect.left, listTop + dy),
                  QPoint(m_toolsPanel.right - 1, std::max(listTop, std::max(H, contentHeight) - 1) + dy)));
    // These three pages do not scroll and cover the whole area right of the navigation, tiles
    // included.
    const QRect cover(QPoint(RoundToInt(N.right + 24 * s), 0), QPoint(W - 1, H - 1));
    for (CWnd* wnd : {static_cast<CWnd*>(m_starred), static_cast<CWnd*>(m_cloud), static_cast<CWnd*>(m_groups)})
        if (wnd)
            wnd->setGeometry(cover);

    // Rendered once, at the first layout, because it needs the pane's width and a button's height;
    // later layouts reuse it.
    if (m_navHighlight.isNull() && m_nav->GetCount() > 0) {
        m_navHighlight = RenderSkinIcon(SkinPath(QStringLiteral("home_lefttools.pdf")), 0, m_leftPane.Width(),
                                        std::max(1, m_nav->GetAt(0)->GetRect().Height()));
        for (int i = 0; i < m_nav->GetCount(); ++i)
            static_cast<CToolButton*>(m_nav->GetAt(i))->SetHighlightImage(m_navHighlight);
    }
    update();
}

BOOL CHomePageWnd::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!m_scrollBar || !m_scrollBar->isVisible())
        return FALSE;
    // A wheel notch is 120, so with the step of 40 at scale 1 the page moves 120 * 40 / 40 = 120
    // pixels. setValue keeps the result in range, and its signal runs the layout.
    m_scrollBar->setValue(m_scrollBar->value() - delta * m_scrollBar->singleStep() / 40);
    return TRUE;
}

void CHomePageWnd::OnPaint()
{
    QPainter painter(this);
    const int W = width(), H = height();
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor blue(217, 237, 253);
    QPainterPath top;
    top.addRoundedRect(QRectF(0, -1, W, H + 1), 16, 16);
    painter.fillPath(top, blue);
    // Fills in the lower curves of the rounded shape, so that the black shows at the upper
    // corners.
    painter.fillRect(QRect(1, H - 20, W, 20), blue);

    CDC dc(&painter);
    m_nav->Draw(&dc);

    painter.setFont(m_captionFont);
    painter.setPen(QColor(153, 153, 153));
    painter.drawText(m_captionRect.ToQt(), Qt::TextSingleLine, m_caption);
    painter.drawText(m_toolsCaptionRect.ToQt(), Qt::TextSingleLine, m_toolsCaption);

    // The open panel: dashed outline, amber while the pointer is over it.
    const double radius = std::min(m_openPanel.Width(), m_openPanel.Height()) / 10.5;
    painter.setPen(QPen(m_panelHover ? QColor(254, 201, 36) : QColor(217, 217, 217), 2.5, Qt::DashLine));
    painter.setBrush(QColor(247, 247, 247));
    painter.drawRoundedRect(QRectF(m_openPanel.ToQt()).adjusted(1, 1, -1, -1), radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    // The same proportion as the open panel's corners: a shorter side of 126 gives a radius of 12.
    const double toolsRadius = std::min(m_toolsPanel.Width(), m_toolsPanel.Height()) / 10.5;
    painter.drawRoundedRect(QRectF(m_toolsPanel.ToQt()), toolsRadius, toolsRadius);

    int x = m_openPanel.left + 32;
    // This height stands when the icon could not be rendered, so the texts still have a box to
    // align with.
    int iconHeight = 64;
    if (!m_openIcon.isNull()) {
        iconHeight = PictureSize(m_openIcon).height();
        const int iy = m_openPanel.top + (m_openPanel.Height() - iconHeight) / 2;
        painter.drawImage(QPoint(x, iy), m_openIcon);
        x += PictureSize(m_openIcon).width() + 12;
    }
    const int y = m_openPanel.top + (m_openPanel.Height() - iconHeight) / 2;
    painter.setFont(m_captionFont);
    painter.setPen(QColor(51, 51, 51));
    const QSize caption = TextSize(m_captionFont, m_caption);
    // The arrow's current left edge limits the texts, so they gain 10 pixels while it is shifted
    // under the pointer.
    const int textRight = m_openGroup->GetRect().left - 8;
    painter.drawText(QRect(QPoint(x, y), QPoint(textRight, y + caption.height() - 1)), Qt::TextSingleLine,
                     QFontMetrics(m_captionFont).elidedText(m_caption, Qt::ElideRight, textRight - x));
    painter.setFont(m_panelFont);
    painter.setPen(QColor(151, 151, 151));
    // The hint sits on the icon's bottom line; a translation too long for one line wraps under
    // the caption, down into the panel's margin below the icon.
    const QRect hintBox(QPoint(x, y + caption.height() + 1), QPoint(textRight, y + iconHeight - 1));
    // One line is tried first; only a hint wider than its box goes through the wrapping below.
    if (QFontMetrics(m_panelFont).horizontalAdvance(m_hint) <= hintBox.width()) {
        painter.drawText(hintBox, Qt::TextSingleLine | Qt::AlignBottom, m_hint);
        m_hintWhole = true;
    } else {
        const QRect wrapBox(hintBox.topLeft(), QPoint(textRight, m_openPanel.bottom - RoundToInt(10 * m_s)));
        m_hintWhole = DrawWrappedElidedText(painter, wrapBox, m_panelFont, m_hint);
    }

    m_openGroup->Draw(&dc);
    m_tools->Draw(&dc);
}

bool CHomePageWnd::FindShownButton(UINT command, CWnd** host, CRect* rect) const
{
    if (!isVisible())
        return false;
    // A button with an empty rectangle has no place on the page and is passed over. host and rect
    // are written only on success, rect in this window's coordinates.
    for (CDrawButtonGroup* group :
         {static_cast<CDrawButtonGroup*>(m_openGroup.get()), static_cast<CDrawButtonGroup*>(m_tools.get()),
          static_cast<CDrawButtonGroup*>(m_nav.get())})
        if (CDrawButton* b = group->FindById(int(command)); b && !b->GetRect().IsRectEmpty()) {
            *host = const_cast<CHomePageWnd*>(this);
            *rect = b->GetRect();
            return true;
        }
    return false;
}

bool CHomePageWnd::IsNavButton(const CDrawButton* button) const
{
    for (int i = 0; i < m_nav->GetCount(); ++i)
        if (m_nav->GetAt(i) == button)
            return true;
    return false;
}

CDrawButton* CHomePageWnd::HitTest(CPoint pt) const
{
    // A button counts only when the point lies in its own rectangle, whatever its group answered;
    // the first group with such a button wins.
    for (CDrawButtonGroup* group :
         {static_cast<CDrawButtonGroup*>(m_openGroup.get()), static_cast<CDrawButtonGroup*>(m_tools.get()),
          static_cast<CDrawButtonGroup*>(m_nav.get())})
        if (CDrawButton* b = group->HitTest(pt); b && b->GetRect().PtInRect(pt))
            return b;
    return nullptr;
}

void CHomePageWnd::OnMouseMove(UINT, CPoint pt)
{
    const bool inPanel = m_openPanel.PtInRect(pt);
    // Acts on a change only: the shifts of 10 and -10 cancel out, while shifting on each move
    // would walk the arrow off the panel.
    if (inPanel != m_panelHover) {
        m_panelHover = inPanel;
        m_openGroup->Offset(inPanel ? 10 : -10, 0);
        update(m_openPanel.ToQt().adjusted(-3, -3, 3, 3));
    }
    if (m_tracker.OnMouseMove(pt))
        update();
}

void CHomePageWnd::OnMouseLeave()
{
    m_tracker.OnMouseLeave();
    update();
}

void CHomePageWnd::OnLButtonDown(UINT, CPoint pt)
{
    CDrawButton* hit = HitTest(pt);
    if (hit) {
        // The checked navigation button takes no press, as its page is already shown.
        if (hit != m_checkedNav)
            hit->OnLButtonDown(pt);
        return;
    }
    if (m_openPanel.PtInRect(pt))
        m_panelPressed = true;
}

void CHomePageWnd::OnLButtonUp(UINT, CPoint pt)
{
    const bool pressed = m_panelPressed;
    // Cleared on each release, wherever it falls, so an old press cannot pair with a later
    // release.
    m_panelPressed = false;
    CDrawButton* hit = HitTest(pt);
    if (!hit) {
        // File Open needs press and release both in the panel and off its buttons; dragging out
        // before letting go cancels it.
        if (pressed && m_openPanel.PtInRect(pt))
            SendCommand(AfxGetMainWnd(), ID_FILE_OPEN);
        return;
    }
    if (IsNavButton(hit)) {
        if (hit == m_checkedNav)
            return;
        hit->OnLButtonUp(pt); // the page switches on the command
    } else {
        hit->OnLButtonUp(pt);
    }
    update(m_leftPane.ToQt());
}

void CHomePageWnd::OnShowWindow(BOOL show, UINT)
{
    // Does nothing on the other pages, so that the recent list is not brought up over them.
    if (m_currentPage == 1 && m_recent)
        m_recent->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CHomePageWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case ID_HOME_SHOW_RECENT:
        ShowPage(1);
        return TRUE;
    case ID_HOME_SHOW_STARRED:
        ShowPage(2);
        return TRUE;
    case ID_HOME_SHOW_CLOUD:
        ShowPage(3);
        return TRUE;
    case ID_HOME_SHOW_CLASSIFIED:
        ShowPage(4);
        return TRUE;
    case ID_HOME_SHOW_NOTHING:
        return TRUE;
    default:
        break;
    }
    // Relies on the numeric order of the ids: a tile command outside the range needs a test of its
    // own, as ID_HOME_TILE_COMPRESS has. Commands not taken here go to the base class.
    if ((id >= ID_HOME_TILE_EDIT && id <= ID_HOME_TILE_CONVERT) || id == ID_HOME_TILE_COMPRESS) {
        OnToolTile(id);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CHomePageWnd::OnToolTile(UINT command)
{
    if (command == ID_HOME_TILE_EDIT) {
        CWnd* main = AfxGetMainWnd();
        if (!main)
            return;
        // Sent before the visibility test below, since the page being hidden afterwards is the
        // sign that a document opened.
        SendCommand(main, ID_FILE_OPEN);
        // Only when File Open opened a document: the tool belongs to its view.
        if (auto* app = GetVorelApp(); app && !isVisible())
            app->SetCurrentTool("EditPara", 1);
        return;
    }
    if (command == ID_HOME_TILE_OPEN) {
        SendCommand(AfxGetMainWnd(), ID_FILE_OPEN);
        return;
    }
    BatchTileRequest request;
    // Without a launcher the table is not even searched; a command with no row ends here without a
    // message.
    if (m_batch && BatchRequestFor(command, &request))
        m_batch(request);
}

#include "moc_HomePageWnd.cpp"
