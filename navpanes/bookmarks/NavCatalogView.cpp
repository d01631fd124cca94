/*
 * Shows the outline as a tree whose items know their bookmark by id, and turns clicks, drags,
 * in-place edits and menu commands into calls on the editor. Changes go round in a loop: the
 * editor alters the outline, its callback runs Rebuild, and the items are made anew, so item
 * pointers and model indexes don't outlive a change. What must last longer, such as the open
 * branches, is kept by id. The tree class handles painting and the pointer and asks the pane
 * whether a drop may happen.
 */
#include "navpanes/bookmarks/NavCatalogView.h"

#include "app/Language.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PdfView.h"
#include "docview/SetDestinationDlg.h"
#include "engine/PdfOutline.h"
#include "navpanes/NavEmptyState.h"
#include "platform/Menu.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinIcons.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QTreeView>

namespace {
// The item data that holds the bookmark id; read from an invalid index it gives 0, which stands
// for no bookmark.
constexpr int kIdRole = Qt::UserRole + 1;
} // namespace

// The tree: drags move bookmarks through the pane, refusing a drop into the item's own subtree
// (the no-drop cursor shows and nothing changes). It draws its own look over the plain tree: the
// skin's expand buttons and bookmark icon, no selection colour, a grey veil over the pressed row
// and the row under the pointer, and a black bar under the row a dragged bookmark goes after.
class CCatalogTree : public QTreeView {
public:
    explicit CCatalogTree(CBrxEdt_NavCatalogView* pane) : QTreeView(pane), m_pane(pane)
    {
        setHeaderHidden(true);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(false); // the bar below is drawn instead
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
        // Leaves the edit key and explicit edit() calls as ways into the title editor, since a
        // click already goes to the bookmark.
        setEditTriggers(QAbstractItemView::EditKeyPressed);
        setContextMenuPolicy(Qt::CustomContextMenu);
        setUniformRowHeights(true);
        // Without tracking, moves arrive just while a button is down, and the row under the
        // pointer could not be followed.
        setMouseTracking(true);
        setIndentation(kIndent);
        setIconSize(QSize(kIcon, kIcon));
        QPalette pal = palette();
        pal.setColor(QPalette::Base, kBackground);
        setPalette(pal);
        const QString buttons = SkinPath(QStringLiteral("Navagation/TreeBtn.pdf"));
        m_expanded = RenderSkinIcon(buttons, 0, kIcon, kIcon);
        m_collapsed = RenderSkinIcon(buttons, 1, kIcon, kIcon);
        m_bookmark = RenderSkinIcon(SkinPath(QStringLiteral("Navagation/Outline.pdf")), 0, kIcon, kIcon);
    }

    const QImage& BookmarkIcon() const { return m_bookmark; }

    static constexpr int kIndent = 24, kIcon = 20;
    static inline const QColor kBackground{245, 247, 250};
    // An alpha of 79 out of 255, about 31 percent, lets the row's text show through, as the veil
    // is painted over the finished row.
    static inline const QColor kVeil{108, 108, 108, 79};

protected:
    int Dragged() const { return currentIndex().data(kIdRole).toInt(); }
    // Empty space below the rows gives id 0, which CanDropOnto refuses, so a bookmark can't be
    // dropped beside the items.
    bool Allowed(const QPoint& pos) const { return m_pane->CanDropOnto(Dragged(), indexAt(pos).data(kIdRole).toInt()); }
    void dragEnterEvent(QDragEnterEvent* e) override { e->source() == this ? e->acceptProposedAction() : e->ignore(); }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        const QPoint pos = e->position().toPoint();
        // A foreign drag, a refused target and empty space end up as an invalid index, which both
        // clears the bar and rejects the move.
        const QModelIndex target = e->source() == this && Allowed(pos) ? indexAt(pos) : QModelIndex();
        SetDropTarget(target);
        if (target.isValid())
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragLeaveEvent(QDragLeaveEvent* e) override
    {
        SetDropTarget({});
        QTreeView::dragLeaveEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The pressed row stays veiled (also for the context menu); not on an expand button.
        const QModelIndex at = indexAt(e->position().toPoint());
        // The label starts right of the indentation: with 24 pixels a level, a second-level label
        // begins at 48 in an unscrolled tree, so a press at 30 is on the branch part and leaves
        // the veil alone.
        if (at.isValid() && e->position().x() >= visualRect(at).left())
            SetIndex(&m_pressed, at);
        QTreeView::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // The hot row is frozen while a button is down, so it doesn't wander during a press or
        // drag.
        if (e->buttons() == Qt::NoButton) {
            const QModelIndex at = indexAt(e->position().toPoint());
            SetIndex(&m_hot, at.isValid() && e->position().x() >= visualRect(at).left() ? at : QModelIndex());
        }
        QTreeView::mouseMoveEvent(e);
    }
    bool viewportEvent(QEvent* e) override
    {
        // Mouse events of a scroll area arrive at its viewport, so the pointer leaving is seen
        // here; otherwise the last row would stay veiled.
        if (e->type() == QEvent::Leave)
            SetIndex(&m_hot, {});
        return QTreeView::viewportEvent(e);
    }
    void drawRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // No selection colour: the pressed row's veil marks the bookmark.
        QStyleOptionViewItem plain(option);
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        QTreeView::drawRow(p, plain, index);
    }
    void drawBranches(QPainter* p, const QRect& rect, const QModelIndex& index) const override
    {
        p->fillRect(rect, kBackground);
        if (!model()->hasChildren(index))
            return;
        const QImage& button = isExpanded(index) ? m_expanded : m_collapsed;
        // The last indentation step before the label; right() is inclusive, hence the 1. For a
        // second-level row rect ends at 47, the box starts at 24, and a button 20 pixels wide is
        // drawn at 26.
        const QRect box(rect.right() + 1 - kIndent, rect.top(), kIndent, rect.height());
        p->drawImage(
            QPoint(box.left() + (kIndent - button.width()) / 2, box.top() + (box.height() - button.height()) / 2),
            button);
    }
    void paintEvent(QPaintEvent* e) override
    {
        QTreeView::paintEvent(e);
        QPainter p(viewport());
        if (!model() || model()->rowCount() == 0) {
            // A document without bookmarks shows the empty state.
            if (!m_pictureTried) {
                // Noted before loading, so a picture that can't be had is tried once and not on
                // each paint.
                m_pictureTried = true;
                m_picture = NavEmptyPicture(this);
            }
            p.fillRect(viewport()->rect(), kBackground);
            DrawNavEmptyState(p, viewport()->rect(), m_picture, LoadLangString(IDS_NO_CATALOG));
            return;
        }
        const auto row = [this](const QModelIndex& i) {
            const QRect label = visualRect(i);
            return QRect(0, label.top(), viewport()->width(), label.height());
        };
        if (m_pressed.isValid())
            p.fillRect(row(m_pressed), kVeil);
        // A drop bar replaces the hover veil, and a row that is both hot and pressed is veiled
        // once, or the grey would double.
        if (m_dropTarget.isValid()) {
            // Where the dragged bookmark goes: after this one.
            const QRect label = visualRect(m_dropTarget);
            // The bar covers the label's last two pixel lines and runs to the right edge: with a
            // viewport 300 wide and a label at 48 it starts at 28 and is 272 wide.
            p.fillRect(QRect(label.left() - 20, label.bottom() - 1, viewport()->width() - label.left() + 20, 2),
                       Qt::black);
        } else if (m_hot.isValid() && m_hot != m_pressed) {
            p.fillRect(row(m_hot).adjusted(0, 2, 0, -2), kVeil);
        }
    }
    void dropEvent(QDropEvent* e) override
    {
        // The pane changes the outline and rebuilds the tree; the view itself moves nothing.
        const QPoint pos = e->position().toPoint();
        SetDropTarget({});
        if (e->source() == this && Allowed(pos))
            m_pane->DropOnto(Dragged(), indexAt(pos).data(kIdRole).toInt());
        // After a drag that ends as a move, the item view removes the dragged rows from the model
        // itself; IgnoreAction prevents that for the tree the pane has just rebuilt.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
    }

private:
    void SetIndex(QPersistentModelIndex* slot, const QModelIndex& index)
    {
        if (*slot == index)
            return;
        *slot = index;
        viewport()->update();
    }
    void SetDropTarget(const QModelIndex& index) { SetIndex(&m_dropTarget, index); }

    CBrxEdt_NavCatalogView* m_pane;
    QImage m_picture;
    bool m_pictureTried = false;
    QImage m_expanded, m_collapsed, m_bookmark;
    // Persistent, since these outlast single events; a rebuild clears the model and makes them
    // invalid, so painting tests isValid first.
    QPersistentModelIndex m_hot, m_pressed, m_dropTarget;
};

CNavCatalogCaption::CNavCatalogCaption(QWidget* parent) : CNavViewCaption(parent)
{
    static const ToolRow kRows[] = {
        {ID_NAV_OPTIONS, IDS_NAV_OPTIONS, "Navagation\\Options.pdf", int(IDR_EDIT_CATALOG_ITEM)},
        {ID_CATALOG_TB_ADD, IDS_CATALOG_TB_ADD, "Navagation\\Bookmark\\addbookmark.pdf", 0},
        {ID_CATALOG_TB_RENAME, IDS_CATALOG_TB_RENAME, "Navagation\\Bookmark\\rename.pdf", 0},
        {ID_CATALOG_TB_DELETE, IDS_CATALOG_TB_DELETE, "Navagation\\Del.pdf", 0},
        {ID_CATALOG_TB_ENLARGE, IDS_CATALOG_TB_ENLARGE, "Navagation\\Bookmark\\enlargefont.pdf", 0},
        {ID_CATALOG_TB_SHRINK, IDS_CATALOG_TB_SHRINK, "Navagation\\Bookmark\\shrinkfont.pdf", 0},
    };
    BuildToolBar(kRows, int(std::size(kRows)));
}

CBrxEdt_NavCatalogView::CBrxEdt_NavCatalogView(QWidget* parent, IDocServices* doc, CBrxEdt_PDFView* pageView)
    : CWnd(parent), m_doc(doc), m_pageView(pageView), m_editor(std::make_unique<CBookmarkEditor>(doc))
{
    m_tree = new CCatalogTree(this);
    m_tree->setModel(&m_model);
    m_editor->SetChangedCallback([this] { Rebuild(); });
    connect(&m_model, &QStandardItemModel::itemChanged, this, &CBrxEdt_NavCatalogView::OnItemChanged);
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex& i) { GoTo(IdOf(i)); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, &CBrxEdt_NavCatalogView::ShowMenu);
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& i) { m_expanded.insert(IdOf(i)); });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex& i) { m_expanded.erase(IdOf(i)); });
    SetTextHeight(m_textHeight);
    InstallCommands();
    Rebuild();
}

int CBrxEdt_NavCatalogView::SelectedId() const { return IdOf(m_tree->currentIndex()); }

void CBrxEdt_NavCatalogView::SetTextHeight(int pixels)
{
    // At the limits a step has no effect: 32 plus 2 is 34 and comes back to 32.
    m_textHeight = std::clamp(pixels, 22, 32);
    QFont f = m_tree->font();
    f.setPixelSize(m_textHeight);
    m_tree->setFont(f);
    m_tree->update();
}

void CBrxEdt_NavCatalogView::InstallCommands()
{
    // The tool bar and the Options menu reach the same handlers as the tree's context menu, on the
    // selected bookmark.
    const struct {
        UINT id, command;
    } kRoutes[] = {
        {ID_CATALOG_TB_ADD, ID_CATALOG_ADD},          {ID_CATALOG_TB_RENAME, ID_CATALOG_RENAME},
        {ID_CATALOG_TB_DELETE, ID_CATALOG_DELETE},    {ID_CATALOG_ADD, ID_CATALOG_ADD},
        {ID_CATALOG_ADD_CHILD, ID_CATALOG_ADD_CHILD}, {ID_CATALOG_RENAME, ID_CATALOG_RENAME},
        {ID_CATALOG_DELETE, ID_CATALOG_DELETE},       {ID_CATALOG_SET_DESTINATION, ID_CATALOG_SET_DESTINATION},
    };
    // The handlers outlive this call, so the command is captured by value; the selection is read
    // when a handler runs.
    for (const auto& r : kRoutes) {
        OnCommand(r.id, [this, c = r.command] { RunCommand(c, SelectedId()); });
        OnUpdateCommandUI(r.id, [this, c = r.command](CCmdUI* ui) {
            // Add works without a selection, as it then appends at the top level.
            const bool needsItem = c != ID_CATALOG_ADD;
            ui->Enable(m_editor->Outline() && (!needsItem || SelectedId() != 0));
        });
    }
    OnCommand(ID_CATALOG_TB_ENLARGE, [this] { SetTextHeight(m_textHeight + 2); });
    OnCommand(ID_CATALOG_TB_SHRINK, [this] { SetTextHeight(m_textHeight - 2); });
}

CBrxEdt_NavCatalogView::~CBrxEdt_NavCatalogView()
{
    // The dialog's callback holds this pane, so the dialog must not outlive it. The QPointer is
    // null if it has already gone.
    if (m_destDlg)
        m_destDlg->close();
}

void CBrxEdt_NavCatalogView::resizeEvent(QResizeEvent* e)
{
    CWnd::resizeEvent(e);
    m_tree->setGeometry(rect());
}

void CBrxEdt_NavCatalogView::Reload()
{
    m_editor->Reload();
    Rebuild();
}

void CBrxEdt_NavCatalogView::Rebuild()
{
    // Keeps OnItemChanged from taking item changes made during the filling for renames by the
    // user.
    m_rebuilding = true;
    m_model.clear();
    if (IPdfEngineOutline* o = m_editor->Outline())
        for (auto* b = o->GetFirstChild(nullptr); b; b = o->GetNextSibling(b))
            AddItems(m_model.invisibleRootItem(), b);
    m_rebuilding = false;
    // Expansion follows the bookmark, not the row, across rebuilds.
    std::function<void(QStandardItem*)> expand = [&](QStandardItem* parent) {
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem* child = parent->child(r);
            if (m_expanded.count(child->data(kIdRole).toInt()))
                m_tree->expand(child->index());
            // Goes on below closed rows too, so a branch that was open inside a closed one is open
            // again when the user unfolds its parent.
            expand(child);
        }
    };
    expand(m_model.invisibleRootItem());
}

void CBrxEdt_NavCatalogView::AddItems(QStandardItem* parent, IPdfEngineBookmark* bookmark)
{
    // Depth first without recursion: outlines may be deep.
    struct Step {
        QStandardItem* parent;
        IPdfEngineBookmark* bookmark;
    };
    IPdfEngineOutline* o = m_editor->Outline();
    const QIcon icon(QPixmap::fromImage(m_tree->BookmarkIcon()));
    std::vector<Step> todo{{parent, bookmark}};
    while (!todo.empty()) {
        const Step s = todo.back();
        todo.pop_back();
        auto* item = new QStandardItem(s.bookmark->GetTitle());
        item->setData(s.bookmark->GetId(), kIdRole);
        item->setIcon(icon);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                       Qt::ItemIsDropEnabled);
        s.parent->appendRow(item);
        std::vector<IPdfEngineBookmark*> kids;
        for (auto* k = o->GetFirstChild(s.bookmark); k; k = o->GetNextSibling(k))
            kids.push_back(k);
        // Pushed in reverse because the stack gives the last one first: for children B and C, C
        // goes in, then B, so B and its subtree are added before C.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            todo.push_back({item, *it});
    }
}

int CBrxEdt_NavCatalogView::IdOf(const QModelIndex& index) const
{
    return index.isValid() ? index.data(kIdRole).toInt() : 0;
}

QStandardItem* CBrxEdt_NavCatalogView::FindItem(const QString& text) const
{
    const auto found = m_model.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

PdfDestination CBrxEdt_NavCatalogView::ViewPlace() const
{
    PdfDestination place;
    // Page -1 means no place; Add then makes the bookmark without a destination.
    place.page = -1;
    if (m_pageView)
        place = CSetDestinationDlg::CurrentPlace(m_pageView);
    return place;
}

void CBrxEdt_NavCatalogView::GoTo(int id)
{
    if (!m_pageView)
        return;
    // The destination is read on the user's click (the recordings give the document back for it),
    // then the view goes there.
    PdfDestination d;
    bool exact = false;
    int page = -1;
    {
        const RecordingsCalledOff off(m_editor->EngineDocument());
        IPdfEngineBookmark* b = m_editor->Find(id);
        if (!b)
            return;
        exact = b->GetDestination(&d) != 0;
        // Without a readable destination the page alone will do; if that fails too, page stays -1
        // and the view doesn't move.
        if (!exact && !b->GetDestPage(&page))
            page = -1;
    }
    if (exact)
        m_pageView->GotoPosition(d.page, d.kind, d.left, d.top, d.zoom, 0);
    else if (page >= 0)
        m_pageView->GoToPage(page);
}

int CBrxEdt_NavCatalogView::AddBookmark(int page, const QString& title, float left, float top, float zoom)
{
    const PdfDestination place{page, 1, left, top, zoom, 0};
    return m_editor->Add(title, 0, 0, &place) ? 1 : 0;
}

bool CBrxEdt_NavCatalogView::CanDropOnto(int id, int ontoId) const
{
    IPdfEngineOutline* o = m_editor->Outline();
    IPdfEngineBookmark* onto = m_editor->Find(ontoId);
    if (!o || !onto || !id || id == ontoId)
        return false;
    // Climbs from the target to the top. With 4 under 2 under 1, dragging 1 onto 4 passes 4, 2 and
    // 1 and is refused, while dragging 4 onto 1 passes just 1 and is allowed.
    for (IPdfEngineBookmark* b = onto; b; b = o->GetParent(b))
        if (b->GetId() == id)
            return false; // into its own subtree
    return true;
}

bool CBrxEdt_NavCatalogView::DropOnto(int id, int ontoId)
{
    if (!CanDropOnto(id, ontoId))
        return false;
    IPdfEngineOutline* o = m_editor->Outline();
    IPdfEngineBookmark* onto = m_editor->Find(ontoId);
    if (!o || !onto)
        return false;
    IPdfEngineBookmark* parent = o->GetParent(onto);
    // The dropped bookmark becomes a sibling of the target, not a child: dropping A on C in A, B,
    // C gives B, C, A.
    return m_editor->Move(id, parent ? parent->GetId() : 0, ontoId) != 0;
}

void CBrxEdt_NavCatalogView::StartRename(int id)
{
    // Looks the row up by id, depth first, since an add just before has rebuilt the tree and older
    // items or indexes are gone.
    std::function<QStandardItem*(QStandardItem*)> find = [&](QStandardItem* parent) -> QStandardItem* {
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem* c = parent->child(r);
            if (c->data(kIdRole).toInt() == id)
                return c;
            if (QStandardItem* deeper = find(c))
                return deeper;
        }
        return nullptr;
    };
    if (QStandardItem* item = find(m_model.invisibleRootItem())) {
        m_tree->scrollTo(item->index());
        m_tree->setCurrentIndex(item->index());
        m_tree->edit(item->index());
    }
}

void CBrxEdt_NavCatalogView::OnItemChanged(QStandardItem* item)
{
    if (m_rebuilding)
        return;
    const int id = item->data(kIdRole).toInt();
    // A title of 1100 characters is cut to 1022. An accepted rename rebuilds through the changed
    // callback; a refused one doesn't, hence the queued call below.
    const QString title = item->text().left(1022);
    // An empty title keeps the old one; the rebuild shows what the outline holds.
    if (!m_editor->Rename(id, title))
        QMetaObject::invokeMethod(
            this, [this] { Rebuild(); }, Qt::QueuedConnection);
}

void CBrxEdt_NavCatalogView::RunCommand(UINT command, int targetId)
{
    IPdfEngineOutline* o = m_editor->Outline();
    switch (command) {
    case ID_CATALOG_ADD:
    case ID_CATALOG_ADD_CHILD: {
        if (!o)
            return;
        const PdfDestination place = ViewPlace();
        IPdfEngineBookmark* target = m_editor->Find(targetId);
        int parent = 0, previous = 0;
        if (command == ID_CATALOG_ADD_CHILD) {
            parent = targetId;
            // Noted before Add, because Add rebuilds the tree before it returns and the parent
            // should then show its new child.
            m_expanded.insert(targetId);
        } else if (target) {
            IPdfEngineBookmark* p = o->GetParent(target);
            parent = p ? p->GetId() : 0;
            // The new bookmark follows the target at the same level; without a target both ids
            // stay 0 and it goes to the end of the top level.
            previous = targetId;
        }
        // The tree already holds the new item here, so its title can be edited at once.
        if (const int id = m_editor->Add(LoadLangString(IDS_UNTITLED), parent, previous, &place))
            StartRename(id);
        break;
    }
    case ID_CATALOG_RENAME:
        StartRename(targetId);
        break;
    case ID_CATALOG_DELETE:
        m_editor->Delete(targetId);
        break;
    case ID_CATALOG_SET_DESTINATION:
        // The bookmark is fixed now; nothing is written without a page view.
        if (!m_pageView || !m_editor->Find(targetId))
            return;
        // One dialog at a time: the older one would still write to the bookmark it was opened for.
        if (m_destDlg)
            m_destDlg->close();
        m_destDlg = CSetDestinationDlg::Open(
            m_pageView, [this, targetId](const PdfDestination& place) { m_editor->SetDestination(targetId, place); });
        break;
    default:
        break;
    }
}

void CBrxEdt_NavCatalogView::ShowMenu(const QPoint& at)
{
    const int target = IdOf(m_tree->indexAt(at));
    CMenu menu;
    if (!menu.LoadMenu(IDR_EDIT_CATALOG_ITEM))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // Beside the bookmarks only Delete goes: Rename and Set Destination act on the selected one.
    if (!target)
        popup->DeleteMenu(ID_CATALOG_DELETE, MF_BYCOMMAND);
    // The position comes in viewport coordinates, as is usual for scroll areas, so the viewport
    // maps it.
    const QPoint screen = m_tree->viewport()->mapToGlobal(at);
    if (const UINT command = popup->TrackPopupMenu(TPM_RETURNCMD, screen.x(), screen.y(), nullptr)) {
        // A click on a row acts on that row, selected or not. On empty space Rename and Set
        // Destination fall back to the selection, and the rest get 0, so Add appends at the top
        // level.
        const bool onSelected = command == ID_CATALOG_RENAME || command == ID_CATALOG_SET_DESTINATION;
        RunCommand(command, target || !onSelected ? target : SelectedId());
    }
}

QTreeView* CBrxEdt_NavCatalogView::Tree() const { return m_tree; }

#include "moc_NavCatalogView.cpp"
