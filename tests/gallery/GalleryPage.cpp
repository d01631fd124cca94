/*
 * Lays out one tall page of skinned controls, puts them into their hover, pressed, checked,
 * disabled and focused looks, and turns the result into a single image. The constructor places the
 * controls row by row and sets the looks that are plain properties; looks that need input events
 * are queued as callbacks, and pop-ups as functions that return a picture. The page has to be
 * shown first, then ApplyStates runs the queued events, then Render grabs the page and paints the
 * pop-up pictures over it. BlankControls finally compares that image with the rectangles noted
 * during placement to find controls that painted nothing.
 */
#include "GalleryPage.h"

#include "home/FileItem.h"
#include "home/FileItemGroup.h"
#include "home/FileThumbnail.h"
#include "platform/DC.h"
#include "resources/ResourceIds.h"
#include "ui/controls/BorderEdit.h"
#include "ui/controls/BrxEdtEdit.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/CircleProgress.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/ColorPickerPopup.h"
#include "ui/controls/ColorSwatchItem.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DropList.h"
#include "ui/controls/FilePathStatic.h"
#include "ui/controls/FlatButton.h"
#include "ui/controls/FocusButton.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/IconTile.h"
#include "ui/controls/ImageStatic.h"
#include "ui/controls/LoadingAnim.h"
#include "ui/controls/MyComboBox.h"
#include "ui/controls/NumberEdit.h"
#include "ui/controls/OverlayWnd.h"
#include "ui/controls/SelectPagePane.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/Slider.h"
#include "ui/controls/StateIconButton.h"
#include "ui/controls/TextStatic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

namespace {

// Left edge of the control column. Row titles live in the space to its left: they start at 14 and
// are kLeft - 24 = 156 wide, so they end at 170.
constexpr int kLeft = 180;
// Only a lower bound for the page width; the file entries at the bottom need more and decide the
// final size.
constexpr int kWidth = 1300;

// Delivers a made-up mouse event straight to the widget, so the real cursor plays no part.
// sendEvent returns after the event is handled, which is why the event can live on the stack.
void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
{
    // The held-buttons set is filled only for a press; a move reports no button down, so it reads
    // as a hover and not as a drag.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                  type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons(), Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Hover(QWidget* w, QPoint at = QPoint(6, 6)) { Send(w, QEvent::MouseMove, at); }
// No release follows, so the control stays in its pressed look until the picture is taken.
void Press(QWidget* w, QPoint at = QPoint(6, 6)) { Send(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }

// Lets hover timers and posted repaints run.
void Settle(int ms = 40)
{
    QElapsedTimer t;
    t.start();
    // Keeps spinning for the whole time even when the queue is empty, because a hover timer may
    // come due only later.
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Draws round colour swatches in their states.
class SwatchStrip : public CWnd {
public:
    // Five swatches at a pitch of 36 and a size of 32: the last one ends at 4 * 36 + 32 = 176,
    // inside the 180 pixels the page gives the strip.
    explicit SwatchStrip(QWidget* parent) : CWnd(parent)
    {
        const COLORREF colours[] = {RGB(229, 57, 53), RGB(67, 160, 71), RGB(30, 136, 229), RGB(0, 0, 0)};
        for (int i = 0; i < 5; ++i) {
            auto s = std::make_unique<CColorSwatchItem>();
            s->Create(QString(), QString(), CRect(i * 36, 0, i * 36 + 32, 32), this, nullptr, QString(), 0);
            // The table has four colours, so the fifth swatch must not index it; it gets white and
            // is marked as having no colour instead.
            s->m_crColor = i < 4 ? colours[i] : RGB(255, 255, 255);
            s->m_bNoColor = i == 4;
            s->m_bBorder = i == 3;
            m_items.push_back(std::move(s));
        }
        m_items[1]->SetCheck(TRUE);
        // The swatches are not widgets and receive no events of their own here, so the hover look
        // is set by calling the handler directly.
        m_items[2]->OnMouseEnter();
    }

protected:
    void OnPaint() override
    {
        QPainter g(this);
        g.fillRect(rect(), QColor(235, 238, 242));
        CDC dc(&g);
        for (auto& s : m_items)
            s->Draw(&dc);
    }

private:
    std::vector<std::unique_ptr<CColorSwatchItem>> m_items;
};

// Draws windowless state-icon buttons in their four states.
class StateIconStrip : public CWnd {
public:
    explicit StateIconStrip(QWidget* parent) : CWnd(parent)
    {
        QImage pages[4];
        LoadStateIcons(SkinPath(QStringLiteral("MainToolPane/File/Print.pdf")), 24, 24, pages);
        for (int i = 0; i < 4; ++i) {
            m_buttons[i].SetRect(CRect(i * 40, 0, i * 40 + 36, 36));
            m_buttons[i].SetState(i);
            // Each button gets the full set of four pictures and differs only in its state number.
            // A state whose picture could not be loaded borrows the first one.
            for (int k = 0; k < 4; ++k)
                m_buttons[i].m_images[k] = pages[k].isNull() ? pages[0] : pages[k];
        }
    }

protected:
    void OnPaint() override
    {
        QPainter g(this);
        for (const auto& b : m_buttons)
            b.Draw(g);
    }

private:
    CStateIconButton m_buttons[4];
};

// Drawn file entries in their states: rows (normal, hover, checked, starred, cloud-marked, done
// and failed) and tiles (a thumbnail, hover, checked and starred, a protected file's lock, no
// thumbnail), over files made here.
class FileListSample : public CWnd {
public:
    // Writes its sample files into the given folder first, then builds the rows and tiles over
    // them, so the folder must exist and be writable before construction.
    FileListSample(QWidget* parent, const QString& folder) : CWnd(parent), m_rows(this), m_tiles(this)
    {
        QFont name = font();
        name.setPixelSize(14);
        QFont small = name;
        small.setPixelSize(12);
        const QString pdf = folder + "/Quarterly report.pdf";
        {
            // The inner block matters: the painter and then the writer are destroyed at its end,
            // which completes the PDF on disk before qpdf and the file entries read it.
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QPainter g(&writer);
            // Positions are fractions of the viewport because the writer counts in its own fine
            // print units, not in screen pixels.
            const QRect page = g.viewport();
            g.fillRect(QRect(page.width() / 10, page.height() / 12, page.width() * 8 / 10, page.height() / 6),
                       QColor(47, 128, 237));
            g.setFont(QFont("DejaVu Sans", 28));
            g.drawText(QRect(page.width() / 10, page.height() / 3, page.width() * 8 / 10, page.height() / 2),
                       Qt::TextWordWrap, "Quarterly report: sales rose in every region.");
        }
        const QString locked = folder + "/Locked contract.pdf";
        // Blocks until qpdf has finished, so the encrypted copy is there for the entries below.
        // The result is not checked: without qpdf the file is missing, and its row takes the
        // made-up date and size further down.
        QProcess::execute("qpdf", {"--encrypt", "u", "o", "256", "--", pdf, locked});
        const QString icon = SkinPath(QStringLiteral("FileItemTools/fileIcon.pdf"));
        const QImage cloud = RenderSkinIcon(SkinPath(QStringLiteral("FileItemTools/filecloud.pdf")), 0, 16, 16);
        QImage done(16, 16, QImage::Format_ARGB32_Premultiplied), failed = done;
        // Both images share one uninitialised buffer until they are written to; the two fills give
        // each its own transparent pixels, so the tick and the cross do not mix.
        done.fill(Qt::transparent);
        failed.fill(Qt::transparent);
        {
            QPainter g(&done);
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(QPen(QColor(39, 174, 96), 2.2));
            g.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4.5)}));
        }
        {
            QPainter g(&failed);
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(QPen(QColor(229, 57, 53), 2.2));
            g.drawLine(4, 4, 12, 12);
            g.drawLine(12, 4, 4, 12);
        }
        struct Row {
            QString file;
            int state; // 0 normal, 1 hover, 2 checked
            bool starred, cloud;
            int status;
        };
        // The long-named file is never created. Its row shows how a name wider than the row is
        // handled, and also takes the branch for files that are not on disk.
        const Row rows[] = {
            {pdf, 0, false, false, -1},
            {pdf, 1, false, false, -1},
            {pdf, 2, false, false, -1},
            {locked, 0, true, false, -1},
            {folder + "/A name much too long to fit into the row that shows it in this list.pdf", 0, false, true, -1},
            {pdf, 0, false, false, 0},
            {pdf, 0, false, false, 2}};
        for (const Row& r : rows) {
            auto* item = new CFileItem;
            item->SetPlain(false);
            item->SetFont(name);
            item->SetSmallFont(small);
            item->SetButtonTable(kFileItemButtonTable, 2);
            item->SetStarred(r.starred);
            if (r.cloud)
                item->SetCloudIcons(cloud, cloud);
            item->SetStatusIcons(QImage(), done, failed);
            item->SetCheckedTextColor(RGB(47, 47, 47));
            item->Create(&r.file, nullptr, CRect(), this, this, icon, 0);
            item->SetStatus(r.status);
            // Date and size are made up only for files that do not exist.
            if (!QFileInfo::exists(r.file)) {
                item->SetDateText("03/07");
                item->SetSizeText("1.50 MB");
            }
            if (r.state == 1)
                item->OnMouseEnter();
            item->SetCheck(r.state == 2);
            m_rows.Add(item);
        }
        m_rows.SetItemColors(RGB(255, 255, 255), RGB(214, 202, 238), RGB(240, 244, 250));
        // Rows take x from 0 to 560 and the tiles below start at 580, so the two groups share the
        // widget with a gap of 20.
        m_rows.SetRect(CRect(0, 0, 560, 10), TRUE);
        m_rows.Layout();

        const QString tileFiles[] = {pdf, pdf, locked, folder + "/missing.pdf"};
        for (int i = 0; i < 4; ++i) {
            auto* tile = new CFileItemEx;
            tile->SetPlain(false);
            tile->SetFont(name);
            tile->SetSmallFont(small);
            tile->SetButtonTable(kFileItemButtonTable, 2);
            tile->SetStarred(i == 1);
            if (i == 0)
                tile->SetCloudIcons(cloud, cloud);
            tile->Create(&tileFiles[i], nullptr, CRect(), this, this, QString(), 0);
            // The last tile points at a file that is never written, so its name, date and size are
            // all set by hand.
            if (i == 3) {
                tile->SetText("missing.pdf");
                tile->SetDateText("01/01");
                tile->SetSizeText("1 KB");
            }
            // Asked for every tile, the protected and the missing file included, so the page also
            // shows tiles for files whose first page cannot simply be drawn.
            tile->SetThumbnail(RenderPdfThumbnail(tileFiles[i], 0, kFileThumbnailWidth, kFileThumbnailHeight));
            if (i == 0)
                tile->OnMouseEnter();
            tile->SetCheck(i == 1);
            m_tiles.Add(tile);
        }
        m_tiles.SetLayoutMode(CFileItemGroup::kGrid, false);
        // Four tiles of 180 with gaps of 20 need 4 * 180 + 3 * 20 = 780 pixels, so they fit side
        // by side in the 820 given below.
        m_tiles.SetTileSize(180, 290);
        m_tiles.SetItemGap(20);
        m_tiles.SetRect(CRect(580, 0, 1400, 10), TRUE);
        m_tiles.Layout();
    }

protected:
    void OnPaint() override
    {
        QPainter g(this);
        g.fillRect(rect(), Qt::white);
        CDC dc(&g);
        m_rows.Draw(&dc);
        m_tiles.Draw(&dc);
    }

private:
    CFileItemGroup m_rows;
    CFileItemGroup m_tiles;
};

} // namespace

// Builds from top to bottom: each call of Row returns the y for the controls that follow it, so a
// section must use its y before the next call replaces it. Hover, press and focus are only queued
// here, because the page is not yet shown.
GalleryPage::GalleryPage()
{
    setWindowTitle(QStringLiteral("Skinned controls"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 246, 248));
    setPalette(pal);
    // Static because the icon buttons keep the address of this font. It is made from the
    // application font when the first page is built, so that font has to be set before then.
    static const QFont bold = [] {
        QFont f = QApplication::font();
        f.setBold(true);
        return f;
    }();

    // Hover buttons.
    int y = Row(QStringLiteral("Hover button"), 34);
    const char* hoverStates[] = {"normal", "hover", "disabled"};
    for (int i = 0; i < 3; ++i) {
        auto* b = Place(new CBrxEdtHoverButton(this), kLeft + i * 130, y, 112, 30, hoverStates[i]);
        b->SetWindowText(QStringLiteral("Continue"));
        b->SetBkColors(RGB(148, 64, 255), RGB(118, 40, 220), RGB(214, 214, 220));
        b->SetTextColors(RGB(255, 255, 255), RGB(255, 255, 255), RGB(140, 140, 150));
        // The callback holds a bare pointer. The button is a child of the page, and the callbacks
        // belong to the page too, so both last equally long.
        if (i == 1)
            m_states.push_back([b] { Hover(b); });
        if (i == 2)
            b->EnableWindow(FALSE);
    }

    // Icon buttons.
    y = Row(QStringLiteral("Icon button"), 40);
    const char* iconStates[] = {"normal", "hover", "checked", "pressed", "disabled", "border", "text only"};
    for (int i = 0; i < 7; ++i) {
        auto* b = Place(new CBrxEdtIconButton(this), kLeft + i * 110, y, 96, 34, iconStates[i]);
        b->SetWindowText(QStringLiteral("Save"));
        b->m_pTextFont = &bold;
        b->m_bIconLeft = 1;
        // If the icon cannot be loaded, the left-icon layout is switched off. The last button
        // skips loading altogether, which gives the text-only sample.
        if (i != 6 && !b->LoadIcon(SkinPath(QStringLiteral("MainToolPane/File/Save.pdf")), 16, 16))
            b->m_bIconLeft = 0;
        b->m_crSurround = RGB(245, 246, 248);
        if (i == 1)
            m_states.push_back([b] { Hover(b); });
        if (i == 2)
            b->SetCheck(1);
        if (i == 3)
            m_states.push_back([b] { Press(b); });
        if (i == 4)
            b->EnableWindow(FALSE);
        if (i == 5) {
            b->m_bBorder = 1;
            b->m_crBorderNormal = RGB(148, 64, 255);
            b->m_nOutlineWidth = 2;
        }
    }

    // The seven buttons end at kLeft + 6 * 110 + 96 = kLeft + 756, so the strip fits to their
    // right. Its empty caption makes Place add no label, since the next line writes a wider one;
    // the strip is still noted for the blank check.
    Place(new StateIconStrip(this), kLeft + 800, y - 2, 160, 36, QString());
    Caption(kLeft + 800, y + 37, 260, QStringLiteral("state icons: normal, hover, pressed, disabled"));

    // Colour swatch buttons.
    y = Row(QStringLiteral("Colour swatch"), 40);
    const char* swatchStates[] = {"colour", "no colour", "multi-colour", "selected", "hover", "pressed", "disabled"};
    for (int i = 0; i < 7; ++i) {
        auto* b = Place(new CBrxEdtColorButton(this), kLeft + i * 90, y, 36, 36, swatchStates[i]);
        // Each step shifts the colour from blue towards a muted brown: (30, 136, 229) for the
        // first and (180, 136, 109) for the seventh, so every channel stays within 0 to 255.
        b->m_crColor = i == 1 ? CBrxEdtColorButton::kNoColor : RGB(30 + i * 25, 136, 229 - i * 20);
        b->m_bMultiColor = i == 2;
        if (i == 3)
            b->SetSelected(1);
        if (i == 4)
            m_states.push_back([b] { Hover(b); });
        if (i == 5)
            m_states.push_back([b] { Press(b); });
        if (i == 6)
            b->EnableWindow(FALSE);
    }
    Place(new SwatchStrip(this), kLeft + 660, y, 180, 32, QString());
    Caption(kLeft + 660, y + 35, 320, QStringLiteral("round swatches: plain, checked, hover, border, none"));

    // Check controls.
    y = Row(QStringLiteral("Check controls"), 26);
    const char* checkStates[] = {"off", "on", "disabled"};
    for (int i = 0; i < 3; ++i) {
        // Going by the captions, CBrxEdtCheckBox is the round control and CBrxEdtRadioButton the
        // square one, the reverse of what the class names suggest.
        auto* round =
            Place(new CBrxEdtCheckBox(this), kLeft + i * 120, y, 108, 22, QString("round %1").arg(checkStates[i]));
        round->SetWindowText(QStringLiteral("Portrait"));
        round->m_crBack = RGB(245, 246, 248);
        round->SetCheck(i == 1);
        round->EnableWindow(i != 2);
        auto* square = Place(new CBrxEdtRadioButton(this), kLeft + 380 + i * 120, y, 108, 22,
                             QString("square %1").arg(checkStates[i]));
        square->SetWindowText(QStringLiteral("Match case"));
        square->m_crBack = RGB(245, 246, 248);
        square->SetCheck(i == 1);
        square->EnableWindow(i != 2);
    }
    // These are taller than the row, so they start 10 above it. They end at y + 34 and their
    // captions at y + 51, still clear of the next row at y + 60.
    for (int i = 0; i < 2; ++i) {
        auto* option = Place(new CBrxEdtOptionButton(this), kLeft + 760 + i * 110, y - 10, 96, 44,
                             i ? "option checked" : "option");
        option->SetWindowText(i ? QStringLiteral("Fit") : QStringLiteral("Actual"));
        option->m_crBack = RGB(245, 246, 248);
        option->LoadIcon(SkinPath(i ? QStringLiteral("MainToolPane/Pages/Turn right.pdf")
                                    : QStringLiteral("MainToolPane/Pages/Turn left.pdf")),
                         20, 20);
        option->SetCheck(i);
    }

    // Combo boxes and the open list.
    y = Row(QStringLiteral("Combo box"), 150);
    const char* comboStates[] = {"normal", "hover", "disabled"};
    for (int i = 0; i < 3; ++i) {
        auto* c = Place(new CBrxEdtComboBox(this), kLeft + i * 190, y, 170, 30, comboStates[i]);
        for (const char* t : {"Top left", "Top centre", "Top right", "Bottom"})
            c->AddString(QString::fromLatin1(t));
        c->SetCurSel(i);
        if (i == 1)
            m_states.push_back([c] { Hover(c); });
        if (i == 2)
            c->EnableWindow(FALSE);
    }
    // The list is built only when Render calls this function, grabbed, and destroyed on return;
    // only its picture ends up on the page, at the point given here. The unique_ptr may delete it
    // although the page is its parent, because a Qt child detaches itself when destroyed.
    m_popups.push_back({QPoint(kLeft + 560, y - 6), [this] {
                            auto list = std::make_unique<CBrxEdtDropList>(this);
                            for (const char* t : {"Page 1 of n", "1/n", "Page 1", "- 1 -"})
                                list->AddString(QString::fromLatin1(t));
                            // The looks are set through the item's flags, as no mouse moves over
                            // the list. The strings must be added first, since the items are
                            // fetched by index.
                            list->GetItem(1)->m_bHot = 1;
                            list->GetItem(2)->m_bEnabled = 0;
                            list->GetItem(3)->AddSubItem(QStringLiteral("Roman"), 1);
                            list->SetWidth(180);
                            list->Create(IDD_DROP_LIST, this);
                            return list->grab().toImage();
                        }});
    Caption(kLeft + 780, y + 40, 220, QStringLiteral("drop list: hot, disabled, sub-list"));

    // Owner-drawn system combo box.
    auto* myList = Place(new CMyComboBox(this), kLeft, y + 80, 150, 32, "list style");
    auto* myEdit =
        Place(new CMyComboBox(this, CMyComboBox::kDropDown), kLeft + 190, y + 80, 150, 32, "editable, hover");
    auto* myOff = Place(new CMyComboBox(this), kLeft + 380, y + 80, 150, 32, "disabled");
    for (CMyComboBox* m : {myList, myEdit, myOff}) {
        m->SubclassParts();
        for (const char* t : {"100%", "75%", "50%"})
            m->AddString(QString::fromLatin1(t));
        m->SetCurSelRedraw(0);
    }
    myOff->EnableWindow(FALSE);
    // The enter event goes to the inner combo, not to the wrapper, and Hover cannot be used
    // because it sends a mouse move.
    m_states.push_back([myEdit] {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(myEdit->GetCombo(), &enter);
    });

    // Edits.
    y = Row(QStringLiteral("Edit fields"), 30);
    auto* cue = Place(new CBrxEdtBorderEdit(this), kLeft, y, 200, 26, "bordered, cue text");
    auto* typed = Place(new CBrxEdtBorderEdit(this), kLeft + 220, y, 200, 26, "bordered, focused");
    typed->SetWindowText(QStringLiteral("reader@example.org"));
    Q_UNUSED(cue);
    // Kept so that ApplyStates can give this field the focus last, after other controls have had
    // it.
    m_typed = typed;
    auto* placeholder = Place(new CBrxEdtEdit(this), kLeft + 440, y, 160, 26, "placeholder, rule");
    placeholder->SetPlaceholder(QStringLiteral("Find text"));
    placeholder->m_bBottomRule = 1;
    auto* centred = Place(new CBrxEdtEdit(this), kLeft + 620, y, 120, 26, "centred");
    centred->SetCentered(true, true);
    centred->SetWindowText(QStringLiteral("Centred"));
    auto* integer = Place(new CBrxEdtNumberEdit(this), kLeft + 760, y, 100, 26, "integer with unit");
    integer->SetUnit(u'%');
    integer->SetIntRange(1, 100);
    integer->SetIntValue(75);
    auto* decimal = Place(new CBrxEdtNumberEdit(this), kLeft + 880, y, 100, 26, "decimal 2 places");
    decimal->SetMode(NumberText::kDecimal);
    // Has one decimal more than the two the caption names, so the sample shows how the value is
    // brought to two places.
    decimal->SetValue(12.345);

    // Labels and tiles.
    y = Row(QStringLiteral("Labels and tiles"), 140);
    // Far wider than the 220 pixels of the labels, so they have to deal with a path that does not
    // fit.
    const QString path = QStringLiteral("/home/reader/Documents/Reports/2026/Quarterly/summary-final.pdf");
    auto* pathLabel = Place(new CFilePathStatic(this), kLeft, y, 220, 22, "path label");
    pathLabel->SetWindowText(path);
    auto* pathHover = Place(new CFilePathStatic(this), kLeft, y + 40, 220, 22, "path label, hover");
    pathHover->SetWindowText(path);
    m_states.push_back([pathHover] { Hover(pathHover); });
    // Static for the same reason as the bold font: the tiles are handed its address.
    static const QFont titleFont = [] {
        QFont f = QApplication::font();
        f.setPixelSize(14);
        f.setBold(true);
        return f;
    }();
    const char* tileStates[] = {"text tile", "text tile hover", "text tile selected, no description"};
    for (int i = 0; i < 3; ++i) {
        auto* t = Place(new CBrxEdtTextStatic(this), kLeft + 260 + i * 240, y, 226, 56, tileStates[i]);
        t->SetColors(RGB(245, 246, 248), RGB(255, 255, 255), RGB(217, 217, 217), RGB(217, 217, 217),
                     RGB(217, 217, 217));
        t->SetTexts(QStringLiteral("AES 256-bit"),
                    i == 2 ? QString() : QStringLiteral("Compatible with 7.0 and later"));
        t->SetFonts(&titleFont, nullptr);
        t->SetIcon(SkinPath(QStringLiteral("MainToolPane/Protected/AddPwd.pdf")));
        if (i == 1)
            m_states.push_back([t] { Hover(t); });
        t->SetSelected(i == 2);
    }
    const char* iconTileStates[] = {"icon tile", "icon tile hover", "icon tile disabled"};
    for (int i = 0; i < 3; ++i) {
        // The text tiles above end at y + 56 and their captions at y + 73, so this second line of
        // tiles starts just below them.
        auto* t = Place(new CBrxEdtIconTile(this), kLeft + 260 + i * 240, y + 80, 226, 62, iconTileStates[i]);
        t->m_crHover = RGB(236, 240, 255);
        t->m_crDisabled = RGB(230, 230, 230);
        t->SetContent(RenderSkinIcon(SkinPath(QStringLiteral("TitleBar/login.pdf")), 0, 24, 24), QImage(),
                      QStringLiteral("Account"), QStringLiteral("Signed in"));
        if (i == 1)
            m_states.push_back([t] { Hover(t); });
        if (i == 2)
            t->EnableWindow(FALSE);
    }

    // Sliders.
    y = Row(QStringLiteral("Slider"), 26);
    const char* sliderStates[] = {"track and thumb", "simple", "thumb hover", "disabled"};
    for (int i = 0; i < 4; ++i) {
        auto* s = Place(new CBrxEdt_Slider(this), kLeft + i * 220, y, 200, 24, sliderStates[i]);
        s->SetRange(0, 100);
        s->SetPos(30 + i * 15);
        s->m_bSimple = i == 1;
        s->m_crBack = RGB(245, 246, 248);
        // The thumb's place depends on the position, here 60 of 100, so it is asked for when the
        // state is applied. The default hover point at the left end would miss it.
        if (i == 2)
            m_states.push_back([s] {
                CRect thumb;
                s->GetThumbRect(&thumb);
                Hover(s, thumb.ToQt().center());
            });
        if (i == 3)
            s->EnableWindow(FALSE);
    }

    // Navigator, overlay, progress and small buttons.
    y = Row(QStringLiteral("Panes and indicators"), 80);
    // Sized by its own Create and therefore not put through Place, so the blank check does not
    // cover it. The current page is counted from zero: 4 shows as page 5 of 12.
    auto* nav = new CSelectPagePane(this);
    nav->Init(this, 12, 4);
    nav->Create(IDD_SELECT_PAGE_PANE, this);
    nav->move(kLeft, y);
    nav->show();
    Caption(kLeft, y + nav->height() + 4, 220, QStringLiteral("page navigator (page 5 of 12)"));
    // The panel gets a button of its own so that the overlay has something visible beneath it.
    auto* dimmed = Place(new CWnd(this), kLeft + 260, y, 180, 60, "overlay over a panel");
    auto* under = new CBrxEdtHoverButton(dimmed);
    under->setGeometry(20, 15, 140, 30);
    under->SetWindowText(QStringLiteral("Underneath"));
    under->SetBkColors(RGB(39, 174, 96), RGB(39, 174, 96), RGB(200, 200, 200));
    dimmed->setAutoFillBackground(true);
    auto* overlay = new CBrxEdtOverlayWnd;
    overlay->Create(dimmed);
    auto* circle = Place(new CCircleProgressStatic(this), kLeft + 470, y, 64, 64, "circle progress");
    static const QFont percentFont = titleFont;
    circle->m_pFont = &percentFont;
    circle->SetText(QStringLiteral("42%"));
    circle->SetIcon(SkinPath(QStringLiteral("FileItemTools/progress.pdf")));
    circle->SetBackgroundIcon(SkinPath(QStringLiteral("FileItemTools/progressBg.pdf")));
    auto* loading =
        Place(new CBrxEdtLoadingAnim(CBrxEdtLoadingAnim::kLoading, this), kLeft + 570, y, 48, 48, "loading");
    Q_UNUSED(loading);
    const char* flatStates[] = {"flat colour", "hover", "focused"};
    for (int i = 0; i < 3; ++i) {
        auto* f = Place(new CBrxEdtFlatButton(this), kLeft + 660 + i * 90, y + 6, 60, 26, flatStates[i]);
        f->SetColor(RGB(242, 153, 74));
        if (i == 1)
            m_states.push_back([f] { Hover(f); });
        // Adds to m_popups while ApplyStates walks m_states, which is fine because they are
        // separate lists. The picture is taken while the button has the focus and later drawn over
        // the button at the same spot. Each further run of ApplyStates would add another copy.
        if (i == 2)
            m_states.push_back([this, f] {
                // Only one control has the focus: keep the focused look as a picture.
                f->SetFocus();
                Settle(10);
                const QImage focused = f->grab().toImage();
                m_popups.push_back({f->pos(), [focused] { return focused; }});
            });
    }
    auto* link = Place(new CBrxEdtFocusButton(this), kLeft + 920, y + 6, 130, 26, "link button");
    link->SetWindowText(QStringLiteral("Forgot password?"));
    link->m_nStyle = CBrxEdtFocusButton::kSingleLine;
    auto* image = Place(new CBrxEdtImageStatic(this), kLeft + 1050, y, 60, 60, "image static");
    // Without a usable temporary folder the control is left without a picture.
    if (m_pictures.isValid()) {
        QImage picture(32, 32, QImage::Format_RGB32);
        QPainter p(&picture);
        QLinearGradient gradient(0, 0, 32, 32);
        gradient.setColorAt(0, QColor(47, 128, 237));
        gradient.setColorAt(1, QColor(155, 81, 224));
        p.fillRect(picture.rect(), gradient);
        // Painting has to be finished before the image is saved and goes out of scope.
        p.end();
        const QString file = m_pictures.filePath(QStringLiteral("picture.png"));
        picture.save(file);
        image->LoadImage(file);
    }

    // The colour picker popup.
    y = Row(QStringLiteral("Colour picker"), 190);
    m_popups.push_back({QPoint(kLeft, y), [this] {
                            auto popup = std::make_unique<CColorPickerPopup>(this, CRect(0, 0, 10, 10), TRUE);
                            popup->m_crColor = RGB(255, 0, 0);
                            popup->Create(IDD_COLOR_PICKER, this);
                            return popup->grab().toImage();
                        }});
    m_popups.push_back({QPoint(kLeft + 280, y), [this] {
                            auto popup = std::make_unique<CColorPickerPopup>(this, CRect(0, 0, 10, 10), FALSE);
                            // By the captions, the pure red of the first popup lights its own
                            // cell, while a colour like this one lights Other Color.
                            popup->m_crColor = RGB(1, 2, 3);
                            popup->Create(IDD_COLOR_PICKER, this);
                            return popup->grab().toImage();
                        }});
    Caption(kLeft, y + 178, 260, QStringLiteral("with Transparency, red hot"));
    Caption(kLeft + 280, y + 178, 260, QStringLiteral("no Transparency, Other Color hot"));

    // Drawn file entries: rows and tiles.
    y = Row(QStringLiteral("File entries"), 400);
    // Too wide for the control column, so it starts at x = 10 and 24 lower, beneath the row title
    // instead of beside it.
    Place(new FileListSample(this, m_pictures.path()), kLeft - 170, y + 24, 1440, 400,
          QStringLiteral("rows: normal, hover, checked, starred, cloud mark, done, failed; tiles: hover with cloud "
                         "mark, checked and starred, protected, unreadable"));

    // The entries end at 10 + 1440 = 1450, so the width becomes 1460, not kWidth. The height
    // follows from where the last Row call left m_y.
    resize(std::max(kWidth, kLeft - 170 + 1450), m_y + 10);
}

// Starts a section and returns the y for its controls. With m_y at 100 and a height of 40 it
// returns 104 and moves m_y to 174: controls end at 144, captions at 161, and the next separator
// is drawn at 170. OnPaint recognises titles by their bold font and x of 14, so change those in
// both places.
int GalleryPage::Row(const QString& title, int height)
{
    auto* label = new QLabel(title, this);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setGeometry(14, m_y + 4, kLeft - 24, 20);
    const int y = m_y + 4;
    m_y += height + 34;
    return y;
}

// An empty text adds no label. The label is one line of 14 pixels, so a text longer than the width
// is cut off.
void GalleryPage::Caption(int x, int y, int width, const QString& text)
{
    if (text.isEmpty())
        return;
    auto* label = new QLabel(text, this);
    QFont f = label->font();
    f.setPixelSize(10);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(110, 115, 125));
    label->setPalette(pal);
    label->setGeometry(x, y, width, 14);
}

// Positions and shows a control, notes its rectangle for BlankControls and captions it. The
// control must be a direct child of the page, because the rectangle is later read as page
// coordinates. It returns the same pointer, so callers can go on setting it up.
template <class T> T* GalleryPage::Place(T* control, int x, int y, int w, int h, const QString& caption)
{
    control->setGeometry(x, y, w, h);
    control->show();
    // For a class that does not declare Q_OBJECT, such as the strips above, this gives the name of
    // its nearest base that does; the caption then helps to tell them apart.
    m_placed.emplace_back(QRect(x, y, w, h), QString::fromLatin1(control->metaObject()->className()) + " " + caption);
    Caption(x, y + h + 3, std::max(w, 100), caption);
    return control;
}

// Call it once, after the page is shown and before Render. The window is activated first because
// focus looks need an active window.
void GalleryPage::ApplyStates()
{
    activateWindow();
    QApplication::setActiveWindow(this);
    Settle(20);
    // Runs in the order the constructor queued them, with a pause after each so its repaint
    // happens. A callback must not add to m_states, as that could invalidate this loop.
    for (auto& state : m_states) {
        state();
        Settle(15);
    }
    // Comes after the loop because the flat button's callback takes the focus. The cast holds as
    // the constructor stores nothing but a CBrxEdtBorderEdit here.
    if (m_typed)
        static_cast<CBrxEdtBorderEdit*>(m_typed)->GetLineEdit()->setFocus();
    Settle(40);
}

void GalleryPage::OnPaint()
{
    QPainter g(this);
    g.setPen(QColor(224, 226, 230));
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->font().bold() && label->x() == 14)
            g.drawLine(10, label->y() - 8, width() - 10, label->y() - 8);
}

// Names the controls whose area in the picture is a single flat colour. The picture must be in
// page coordinates, one pixel to one unit, as Render gives at a scale of 1. Pop-up pictures drawn
// over a control count as its pixels.
QStringList GalleryPage::BlankControls(const QImage& shot) const
{
    QStringList blank;
    for (const auto& [rect, name] : m_placed) {
        // A control wholly outside the picture gives an empty rectangle; the loops then never run
        // and it is reported as blank.
        const QRect r = rect.intersected(shot.rect());
        bool varied = false;
        const QRgb first = r.isEmpty() ? 0 : shot.pixel(r.topLeft());
        // QRect's bottom and right are the last pixels inside, hence the inclusive bounds. Both
        // loops stop at the first pixel that differs from the corner.
        for (int y = r.top(); y <= r.bottom() && !varied; ++y)
            for (int x = r.left(); x <= r.right() && !varied; ++x)
                varied = shot.pixel(x, y) != first;
        if (!varied)
            blank << name;
    }
    return blank;
}

// Grabs the page with its child controls, then draws the pop-ups in the order they were queued, so
// a later one covers an earlier one. They are rebuilt on every call.
QImage GalleryPage::Render()
{
    QImage image = grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QPainter g(&image);
    for (auto& [where, render] : m_popups) {
        // These functions must not add to m_popups, because the list is being walked here.
        const QImage popup = render();
        g.drawImage(where, popup);
    }
    return image;
}

#include "moc_GalleryPage.cpp"
