/*
 * Runs a search through CAdvSearchRun and shows what it reports. BeginSearch ends the previous
 * run, empties the tree and counts, then starts a run that reports to a Sink. The Sink is called
 * on the search's threads and only queues calls to the page, so the tree, counts and maps are
 * touched by the window's thread alone. The queued handlers for results drop calls whose
 * generation isn't the current one, and password requests carry their own abandoned flag instead.
 * The order on stopping is fixed: raise the generation, join the worker, then free the Sink it
 * points to.
 */
#include "navpanes/search/AdvSearchResultPage.h"

#include "app/AppServices.h"
#include "app/AppServicesImpl.h"
#include "app/Language.h"
#include "app/interfaces/IDocServices.h"
#include "document/VorelPDFDoc.h"
#include "docview/DialogPrompts.h"
#include "docview/DocTemplate.h"
#include "engine/PdfTextPage.h"
#include "navpanes/search/AdvancedSearchDlg.h"
#include "navpanes/search/SearchResultTree.h"
#include "resources/ResourceIds.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/SkinFonts.h"
#include "ui/controls/SkinIcons.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

namespace {

const QColor kBackground(245, 247, 250), kRule(213, 213, 213);
constexpr int kIconSize = 24;

// The format's "%s" and "%d" markers filled in order.
QString FillFormat(QString format, const QStringList& values)
{
    // The scan goes on behind each inserted value, so a marker inside a value is left alone:
    // "%s/%s" with "%d" and "x" becomes "%d/%s", the next scan starts at 2, and the result is
    // "%d/x". Values beyond the last marker are dropped.
    int from = 0;
    for (const QString& value : values) {
        int at = -1;
        for (int i = from; i + 1 < format.size(); ++i)
            if (format[i] == QLatin1Char('%') &&
                (format[i + 1] == QLatin1Char('s') || format[i + 1] == QLatin1Char('d'))) {
                at = i;
                break;
            }
        if (at < 0)
            break;
        format.replace(at, 2, value);
        from = at + int(value.size());
    }
    return format;
}

} // namespace

// Hands the worker's results to the page as posted values of one search.
class CAdvSearchResultPage::Sink : public IAdvSearchSink {
public:
    Sink(CAdvSearchResultPage* page, std::uint64_t generation) : m_page(page), m_generation(generation) {}

    void AskPassword(std::shared_ptr<CAdvPasswordRequest> request) override
    {
        // The page is the context object, so Qt discards calls still queued when it is destroyed.
        // No generation is passed: the page asks the request itself whether its search was
        // stopped.
        QMetaObject::invokeMethod(
            m_page, [page = m_page, request] { page->AskPassword(request); }, Qt::QueuedConnection);
    }
    void OnDocumentOpened(int, const QString&) override
    {
        QMetaObject::invokeMethod(
            m_page, [page = m_page, g = m_generation] { page->OnDocumentOpened(g); }, Qt::QueuedConnection);
    }
    void OnPageHits(int file, const QString& path, PdfSearchPageHits&& hits) override
    {
        // Pages without hits are reported too, since the run counts pages. Posting them would
        // create a file node with no rows under it.
        if (hits.hits.empty() && hits.comments.empty())
            return;
        QMetaObject::invokeMethod(
            m_page,
            [page = m_page, g = m_generation, file, path, hits = std::move(hits)] {
                page->OnPageHits(g, file, path, hits);
            },
            Qt::QueuedConnection);
    }
    void OnFileNotRead(const QString& path) override
    {
        QMetaObject::invokeMethod(
            m_page, [page = m_page, g = m_generation, path] { page->OnFileNotRead(g, path); }, Qt::QueuedConnection);
    }
    void OnFinished() override
    {
        QMetaObject::invokeMethod(
            m_page, [page = m_page, g = m_generation] { page->OnFinished(g); }, Qt::QueuedConnection);
    }

private:
    CAdvSearchResultPage* m_page; // outlives the worker, which is joined first
    std::uint64_t m_generation;
};

CAdvSearchResultPage::CAdvSearchResultPage(CAdvancedSearchDlg* owner)
    : CDialogEx(IDD_ADVSEARCH_RESULT, owner), m_owner(owner), m_boldFont(SkinFont(QStringLiteral("Segoe UI"), 20, 700)),
      m_normalFont(SkinFont(QStringLiteral("Segoe UI"), 20, 400))
{
}

// The worker must be joined while the page is whole, because its Sink posts to this object.
CAdvSearchResultPage::~CAdvSearchResultPage() { StopSearch(); }

BOOL CAdvSearchResultPage::OnInitDialog()
{
    m_button = GetDlgItemAs<CBrxEdtHoverButton>(IDC_ADVSEARCH_NEW_SEARCH);
    // The dialog's own texts serve as templates: SetIdle puts the button text back, OnPaint fills
    // the title and GetCountLine the count. They must be read before the count is blanked below.
    m_restingText = GetDlgItemText(IDC_ADVSEARCH_NEW_SEARCH);
    m_titleFormat = GetDlgItemText(IDC_ADVSEARCH_RESULT_TITLE);
    m_countFormat = GetDlgItemText(IDC_ADVSEARCH_RESULT_COUNT);
    // These controls only mark places: OnPaint draws at the geometry of the title and the
    // separator, and the tree takes that of its placeholder.
    for (int id : {IDC_ADVSEARCH_RESULT_TITLE, IDC_ADVSEARCH_RESULT_SEPARATOR, IDC_ADVSEARCH_RESULT_REPLACE,
                   IDC_ADVSEARCH_RESULT_TREE_PLACE})
        if (CWnd* w = GetDlgItem(id))
            w->hide();
    for (int id : {IDC_ADVSEARCH_RESULT_LOCATION, IDC_ADVSEARCH_RESULT_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->setFont(m_normalFont);
    if (CWnd* count = GetDlgItem(IDC_ADVSEARCH_RESULT_COUNT))
        count->setFont(m_boldFont);
    CWnd* place = GetDlgItem(IDC_ADVSEARCH_RESULT_TREE_PLACE);
    m_tree = new CSearchResultTree(this);
    m_tree->SetDrawFont(m_normalFont);
    if (place)
        m_tree->setGeometry(place->geometry());
    m_tree->show();
    if (m_button) {
        m_button->SetBkColors(RGB(192, 143, 255), RGB(211, 177, 255), RGB(231, 231, 231));
        m_button->SetTextColors(RGB(250, 250, 250), RGB(250, 250, 250), RGB(255, 255, 255));
        m_button->setFont(m_boldFont);
    }
    OnControlNotify(IDC_ADVSEARCH_NEW_SEARCH, BN_CLICKED, [this] { OnNewSearch(); });
    SetDefID(IDC_ADVSEARCH_NEW_SEARCH);
    m_docIcon = RenderSkinIcon(SkinPath(QStringLiteral("fileIcon.pdf")), 0, kIconSize, kIconSize);
    m_hitIcon = RenderSkinIcon(SkinPath(QStringLiteral("texticon.pdf")), 0, kIconSize, kIconSize);
    m_expandedIcon = RenderSkinIcon(SkinPath(QStringLiteral("Navagation/TreeBtn.pdf")), 0, kIconSize, kIconSize);
    m_collapsedIcon = RenderSkinIcon(SkinPath(QStringLiteral("Navagation/TreeBtn.pdf")), 1, kIconSize, kIconSize);
    // Otherwise the raw format with its markers would show until the first search.
    SetDlgItemText(IDC_ADVSEARCH_RESULT_COUNT, QString());
    return TRUE;
}

void CAdvSearchResultPage::keyPressEvent(QKeyEvent* e)
{
    // Enter would press New Search by accident while results arrive.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    CDialogEx::keyPressEvent(e);
}

std::vector<AdvSearchFile> CAdvSearchResultPage::OpenDocumentFiles(int scope) const
{
    // Listed here, on the window's thread: the documents may close while the worker runs.
    std::vector<AdvSearchFile> files;
    auto add = [&files](IDocServices* doc) {
        if (!doc)
            return;
        const QString path = doc->GetPathName();
        if (path.isEmpty())
            return; // never saved: there is no file to read
        auto* pdfDoc = dynamic_cast<CVorelPDFDoc*>(doc);
        // The password goes along so that the worker can open a protected file without asking the
        // user again.
        files.push_back({path, pdfDoc ? pdfDoc->GetPassword() : QString()});
    };
    IAppServices* app = GetAppServices();
    if (!app)
        return files;
    // Any scope other than the current document lists all of the template's documents.
    if (scope == kScopeCurrent) {
        add(app->GetActiveDocument());
        return files;
    }
    CAppServices* services = GetAppHub();
    auto* docTemplate = services ? dynamic_cast<CVorelPDFDocTemplate*>(services->GetDocumentTemplate()) : nullptr;
    if (!docTemplate)
        return files;
    for (int i = 0; i < docTemplate->GetDocumentCount(); ++i)
        add(docTemplate->GetDocument(i));
    return files;
}

void CAdvSearchResultPage::BeginSearch(int scope, const QString& text, const QString& location, bool matchCase,
                                       bool wholeWord, bool includeComments, bool includeBookmarks,
                                       bool includeAttachments)
{
    // Must come first: it joins the old worker, which may still be calling the Sink replaced
    // below.
    StopSearch();
    m_scope = scope;
    m_text = text;
    m_location = location;
    m_matchCase = matchCase;
    m_wholeWord = wholeWord;
    m_includeComments = includeComments;
    m_includeBookmarks = includeBookmarks;
    m_includeAttachments = includeAttachments;
    // Reads m_scope, so the scope has to be stored before this call.
    ShowLocation(location);
    m_tree->Clear();
    m_tree->SetSearchText(text);
    // The tree owns the nodes and this map holds plain pointers to them, so the two are emptied
    // together.
    m_fileNodes.clear();
    m_documents = m_instances = 0;
    m_notRead.clear();
    ShowCounts();
    m_running = true;
    if (m_button)
        m_button->SetWindowText(LoadLangString(IDS_ADVSEARCH_STOP));
    update();

    AdvSearchOptions options;
    options.text = text;
    options.flags = (matchCase ? kPdfFindMatchCase : 0) | (wholeWord ? kPdfFindWholeWord : 0);
    options.includeComments = includeComments;
    // The Sink must exist before the run, whose thread may report at once. StopSearch has already
    // raised the number, so a first search goes from 0 to 1 there and its Sink gets 2. The reports
    // stay queued until control returns to the event loop, when m_run is set.
    m_sink = std::make_unique<Sink>(this, ++m_generation);
    if (scope == kScopeFolder)
        m_run = CAdvSearchRun::StartFolder(location, options, m_sink.get());
    else
        m_run = CAdvSearchRun::StartFiles(OpenDocumentFiles(scope), options, m_sink.get());
    // A run whose thread could not be started never reports OnFinished, so the button is put back
    // here.
    if (!m_run->IsRunning())
        SetIdle();
}

void CAdvSearchResultPage::StopSearch()
{
    ++m_generation; // whatever is still on its way belongs to a stopped search
    if (m_run) {
        // Also abandons a password request the worker is waiting on; without that the join could
        // not end. Only after the join may the Sink be freed.
        m_run->Stop();
        m_run.reset();
    }
    m_sink.reset();
    // A repeated call, as from the destructor after OnDestroy, leaves the button alone.
    if (m_running)
        SetIdle();
}

void CAdvSearchResultPage::SetIdle()
{
    m_running = false;
    if (m_button)
        m_button->SetWindowText(m_restingText);
}

void CAdvSearchResultPage::OnNewSearch()
{
    if (m_running) {
        // Stopping keeps the results found so far on show; leaving the page takes another click.
        StopSearch();
        return;
    }
    m_tree->Clear();
    m_fileNodes.clear();
    if (m_owner)
        m_owner->ShowCriteriaPage();
}

void CAdvSearchResultPage::OnDocumentOpened(std::uint64_t generation)
{
    if (generation != m_generation)
        return;
    // Counts each document opened, whether or not it has hits.
    ++m_documents;
    ShowCounts();
}

void CAdvSearchResultPage::OnPageHits(std::uint64_t generation, int file, const QString& path,
                                      const PdfSearchPageHits& page)
{
    if (generation != m_generation)
        return;
    // A reference into the map: a new file number gets a null entry, and the assignment below
    // fills it. Files are told apart by number, so a path listed twice gets two nodes.
    CSearchResultFileNode*& node = m_fileNodes[file];
    if (!node) {
        auto made = std::make_unique<CSearchResultFileNode>();
        made->path = path;
        made->text = path;
        made->icon = m_docIcon;
        made->expandedIcon = m_expandedIcon;
        made->collapsedIcon = m_collapsedIcon;
        node = m_tree->AddNode(std::move(made));
    }
    // One row per hit: page text (with its rectangles) or a comment's contents, on one line.
    auto add = [&](QString text, const std::vector<PdfRectF>& rects, int annotId) {
        auto row = std::make_unique<CSearchResultHitNode>();
        row->page = page.page;
        // The pair goes first so that it gives one space: "a\r\nb" becomes "a b", where replacing
        // each character alone would leave two.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        row->text = text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        row->rects = rects;
        row->annotId = annotId;
        row->icon = m_hitIcon;
        node->AddHit(std::move(row));
    };
    for (const PdfSearchHit& hit : page.hits)
        add(hit.context, hit.rects, 0);
    for (const PdfSearchCommentHit& comment : page.comments)
        add(comment.contents, {}, comment.annotId);
    m_instances += int(page.hits.size() + page.comments.size());
    // Called once for the page, after its rows are all in the node.
    m_tree->HitsAdded(node);
    ShowCounts();
}

void CAdvSearchResultPage::OnFileNotRead(std::uint64_t generation, const QString& path)
{
    if (generation != m_generation)
        return;
    // A file can land here after it was counted as opened, when its search could not be started.
    m_notRead << path;
    ShowCounts();
}

void CAdvSearchResultPage::OnFinished(std::uint64_t generation)
{
    // The worker posts this last, after joining each file's search threads, so no result of this
    // search can follow it.
    if (generation != m_generation)
        return;
    if (m_run) {
        m_run->Stop(); // the thread has ended: only joined here
        m_run.reset();
    }
    m_sink.reset();
    SetIdle();
}

void CAdvSearchResultPage::AskPassword(std::shared_ptr<CAdvPasswordRequest> request)
{
    // The search may have been stopped while this call was queued; then no dialog should appear.
    if (request->IsAbandoned())
        return;
    std::shared_ptr<IDocPrompts> prompts = m_prompts;
    if (!prompts)
        prompts = std::shared_ptr<IDocPrompts>(CreateDialogPrompts());
    QString password;
    // The prompt runs its own loop; the page may be gone when it returns, so only the request and
    // the prompts (both held here) are used after it.
    const bool ok = request->IsAgain() ? prompts->AskOpenPasswordAgain(request->FileName(), &password)
                                       : prompts->AskOpenPassword(request->FileName(), &password);
    // Wakes the waiting worker. An answer to a request abandoned meanwhile is ignored, and a
    // refusal makes the worker report the file as not read.
    request->Answer(ok, password);
}

QString CAdvSearchResultPage::GetCountLine() const
{
    // With a format "%d files, %d hits", 3 documents and 12 instances give "3 files, 12 hits"; the
    // number of unread files is appended only when there are some.
    QString line = FillFormat(m_countFormat, {QString::number(m_documents), QString::number(m_instances)});
    if (!m_notRead.isEmpty())
        line += QStringLiteral("; ") + LoadLangString(IDS_ADVSEARCH_NOT_READ).arg(m_notRead.size());
    return line;
}

void CAdvSearchResultPage::ShowCounts() { SetDlgItemText(IDC_ADVSEARCH_RESULT_COUNT, GetCountLine()); }

void CAdvSearchResultPage::ShowLocation(const QString& location)
{
    CWnd* label = GetDlgItem(IDC_ADVSEARCH_RESULT_LOCATION);
    if (!label)
        return;
    // A long path keeps its first and last parts, with "..." between.
    const QFontMetrics fm(m_normalFont);
    // The lower limit of 20 keeps a label with little or no width from giving a useless limit. The
    // tool tip holds the uncut location.
    label->SetWindowText(
        m_scope == kScopeOpen ? location : fm.elidedText(location, Qt::ElideMiddle, std::max(label->width(), 20)));
    label->setToolTip(location);
}

void CAdvSearchResultPage::OnPaint()
{
    QPainter g(this);
    g.fillRect(rect(), kBackground);
    if (CWnd* title = GetDlgItem(IDC_ADVSEARCH_RESULT_TITLE); title && !m_text.isEmpty()) {
        // The title with the searched text in bold: "Search for <text> in".
        const QString full = FillFormat(m_titleFormat, {m_text});
        // With the format "Search for %s in" and the text "tax", at is 11 and the parts are
        // "Search for ", "tax" and " in". If the text isn't found, the whole title is drawn as the
        // first part, in the normal font.
        const int at = full.indexOf(m_text);
        const QString parts[3] = {at < 0 ? full : full.left(at), at < 0 ? QString() : m_text,
                                  at < 0 ? QString() : full.mid(at + m_text.size())};
        const QRect r = title->geometry();
        int x = r.left();
        g.setPen(Qt::black);
        for (int i = 0; i < 3; ++i) {
            const QFont& font = i == 1 ? m_boldFont : m_normalFont;
            g.setFont(font);
            const QFontMetrics fm(font);
            const QRect part(x, r.top(), std::max(r.right() - x, 0), r.height());
            g.drawText(part, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       fm.elidedText(parts[i], Qt::ElideRight, part.width()));
            // Advances by the uncut width, so a part that had to be elided moves x past the right
            // edge and ends the loop.
            x += fm.horizontalAdvance(parts[i]);
            if (x >= r.right())
                break;
        }
    }
    if (CWnd* separator = GetDlgItem(IDC_ADVSEARCH_RESULT_SEPARATOR)) {
        const QRect r = separator->geometry();
        g.setPen(kRule);
        g.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
    }
}

// Stops the worker while the window and its button still exist.
void CAdvSearchResultPage::OnDestroy() { StopSearch(); }

#include "moc_AdvSearchResultPage.cpp"
