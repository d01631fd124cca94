/*
 * Lets the user collect files, choose a task and an output folder, and runs the batch on a worker
 * thread while the dialog stays responsive. FillModeList turns mode and operation into the list of
 * choices, and OnOK freezes all settings into BatchOptions and starts the thread, whose Report
 * object passes its calls to the dialog's thread. The worker's summary leads to FinishBatch unless
 * the run was cancelled. Closing must set m_bCancel and then wait for the worker, because the
 * worker uses the dialog until it ends.
 */
#include "batch/MultiplDlg.h"

#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "batch/FeatureBatchServices.h"
#include "batchrun/BatchReasons.h"
#include "batchrun/BatchTasks.h"
#include "docview/DocDialogs.h"
#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPageDesigner.h"
#include "home/FileListView.h"
#include "online/SelectLanDlg.h"
#include "pagedesign/PageDesignCommands.h"
#include "platform/ExternalOpener.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/StandardFolders.h"
#include "resources/ResourceIds.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/CircleProgress.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/LinkLabel.h"
#include "ui/controls/SelectFolderDlg.h"
#include "ui/controls/SkinIcons.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>

namespace {

// The batch file list's entry buttons: move up, move down, delete.
const FileItemButtonRow kBatchFileButtonTable[3] = {
    {ID_HOME_MOVE_UP, "FileItemTools/moveup.pdf"},
    {ID_HOME_MOVE_DOWN, "FileItemTools/movedown.pdf"},
    {ID_HOME_LIST_DELETE, "FileItemTools/delete.pdf"},
};

// The English fallback is used both for id 0 and for an id whose text comes back empty.
QString Text(UINT id, const char* fallback)
{
    const QString text = id ? LoadLangString(id) : QString();
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// "Name (*.a)|*.a;*.b|...||" as Qt's "Name (*.a *.b);;...".
QString QtFilter(const QString& mfc)
{
    // Splitting gives label and patterns in turn, then empty entries from the closing bars. "PDF
    // Files (*.pdf)|*.pdf||" becomes "PDF Files (*.pdf)", and the empty label at index 2 ends the
    // loop.
    const QStringList parts = mfc.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // A pattern without a leading star is taken as a bare extension, so "pdf" becomes "*.pdf".
        for (QString& p : patterns)
            if (!p.startsWith(QLatin1Char('*')))
                p.prepend(QStringLiteral("*."));
        QString name = parts[i];
        // The label's own pattern list is cut off because the converted patterns are added in
        // parentheses below. A parenthesis at position 0 is left alone, as cutting there would
        // leave no name.
        if (const int paren = name.indexOf(QLatin1Char('(')); paren > 0)
            name = name.left(paren).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

// The worker's side: every call reaches the dialog on its own thread, queued; the two questions
// wait for their answer (the dialog keeps pumping events while it waits for the worker).
class CMultiplDlg::Report : public IBatchReport {
public:
    explicit Report(CMultiplDlg* dlg) : m_dlg(dlg) {}

    void Current(int index, int count, const QString& name) override
    {
        Post([index, count, name](CMultiplDlg* d) {
            // SetProgress and SetFileStatus both work on this index, so it has to be current
            // before they run. The counter is shown from one: index 0 of 3 reads "1 / 3".
            d->m_nCurrentFile = index;
            d->SetDlgItemText(IDC_BATCH_CURRENT, name);
            d->SetDlgItemText(IDC_BATCH_COUNTER, QStringLiteral("%1 / %2").arg(index + 1).arg(count));
        });
    }
    void Progress(int percent) override
    {
        Post([percent](CMultiplDlg* d) { d->SetProgress(percent); });
    }
    void Status(int index, int status, const QString& reason) override
    {
        Post([index, status, reason](CMultiplDlg* d) {
            // SetFileStatus writes to the row in m_nCurrentFile, so the index is swapped for the
            // call and put back. Without that, a status for another row would shift the progress
            // calculation.
            const int current = d->m_nCurrentFile;
            d->m_nCurrentFile = index;
            d->SetFileStatus(status, reason);
            d->m_nCurrentFile = current;
        });
    }
    void OutputFolder(const QString& folder) override
    {
        Post([folder](CMultiplDlg* d) { d->m_astrOpenFolders << folder; });
    }
    void ResultPath(const QString& path) override
    {
        Post([path](CMultiplDlg* d) { d->SetDlgItemText(IDC_BATCH_LINK, QDir::toNativeSeparators(path)); });
    }
    // Blocks the worker until the dialog's thread has answered, which is why the lambda may use
    // locals and the password pointer by reference. It must not be called on the dialog's own
    // thread, where a blocking queued call would deadlock.
    bool AskPassword(const QString& path, QString* password) override
    {
        bool given = false;
        QMetaObject::invokeMethod(
            m_dlg,
            [&] {
                // Checked on the dialog's thread just before asking, so a question that arrives
                // after a cancel shows no prompt and returns false.
                if (!m_dlg->m_bCancel)
                    given = m_dlg->PromptPassword(path, password);
            },
            Qt::BlockingQueuedConnection);
        return given;
    }
    QString DesignOpenDocument(const QString& outputPath, int kind, int action) override
    {
        // Starts as the Cancelled text, which is what the worker gets back when the cancel flag
        // keeps the design call from running.
        QString error = BatchReasonText(BatchReason::Cancelled);
        QMetaObject::invokeMethod(
            m_dlg,
            [&] {
                if (!m_dlg->m_bCancel)
                    error = m_dlg->DesignOpenDocument(outputPath, kind, action);
            },
            Qt::BlockingQueuedConnection);
        return error;
    }

private:
    // Runs fn later on the dialog's thread, so fn must hold copies and no references to the
    // caller's locals. Qt delivers such calls from one thread in the order they were posted, so a
    // Current sent before a Progress also takes effect first.
    template <class Fn> void Post(Fn fn)
    {
        QPointer<CMultiplDlg> dlg(m_dlg);
        QMetaObject::invokeMethod(
            m_dlg,
            [dlg, fn] {
                if (dlg)
                    fn(dlg.data());
            },
            Qt::QueuedConnection);
    }
    CMultiplDlg* m_dlg;
};

CMultiplDlg::CMultiplDlg(CWnd* parent) : CSkinnedDialogFrame(IDD_BATCH, parent) {}

CMultiplDlg::~CMultiplDlg()
{
    // Destroying a std::thread that is still joinable terminates the program, so any remaining
    // worker is told to stop and joined here.
    m_bCancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

CWnd* CMultiplDlg::CreateControl(const DialogControlTemplate& item) { return CSkinnedDialogFrame::CreateControl(item); }

// The order of the steps matters: translation comes before the title is read back, the number
// label's text is saved before a split mode can replace it, and the number fields are hidden
// before FillModeList may show them again.
BOOL CMultiplDlg::OnInitDialog()
{
    CSkinnedDialogFrame::OnInitDialog();
    TranslateDialog("VorelPDF", this, IDD_BATCH);
    if (m_strTitle.isEmpty())
        m_strTitle = windowTitle();
    SetCaption(m_strTitle);
    if (CWnd* start = GetDlgItem(IDOK))
        start->EnableWindow(FALSE);
    SetDlgItemText(IDC_BATCH_CURRENT, QString());

    m_titleFont = InterfaceFont(16, QFont::Bold);
    // The fonts are members because several controls below are given pointers to them; a local
    // font would leave those pointers dangling.
    m_buttonFont = m_titleFont;
    m_currentFont = InterfaceFont(13, QFont::Normal);
    for (int id : {int(IDC_BATCH_MODE_LABEL), int(IDC_BATCH_COUNTER), int(IDC_BATCH_CURRENT_LABEL),
                   int(IDC_BATCH_OUTPUT_LABEL), int(IDC_BATCH_NUMBER_LABEL)})
        if (CWnd* w = GetDlgItem(id))
            w->setFont(m_titleFont);
    if (CWnd* w = GetDlgItem(IDC_BATCH_CURRENT))
        w->setFont(m_currentFont);
    for (auto [id, color] : {std::pair{int(IDC_BATCH_MODE_LABEL), QColor(95, 95, 95)},
                             {int(IDC_BATCH_COUNTER), QColor(150, 170, 155)},
                             {int(IDC_BATCH_CURRENT_LABEL), QColor(51, 51, 51)},
                             {int(IDC_BATCH_OUTPUT_LABEL), QColor(51, 51, 51)},
                             {int(IDC_BATCH_CURRENT), QColor(51, 51, 51)}})
        if (CWnd* w = GetDlgItem(id)) {
            QPalette p = w->palette();
            p.setColor(QPalette::WindowText, color);
            w->setPalette(p);
        }

    if (auto* add = GetDlgItemAs<CBrxEdtIconButton>(IDC_BATCH_ADD_FILES)) {
        add->LoadIcon(SkinPath(QStringLiteral("plus.pdf")), 24, 24);
        add->m_bIconLeft = 1;
        add->m_pTextFont = &m_buttonFont;
        add->m_nIconWidth = add->m_nIconHeight = 24;
    }
    if (auto* browse = GetDlgItemAs<CBrxEdtIconButton>(IDC_BATCH_BROWSE)) {
        browse->LoadIcon(SkinPath(QStringLiteral("browse_dot.pdf")), 24, 24);
        browse->m_nIconWidth = browse->m_nIconHeight = 20;
    }
    // Both controls start out white on white: give them the dialog's face and a visible text.
    if (auto* open = GetDlgItemAs<CBrxEdtIconButton>(IDC_BATCH_OPEN)) {
        open->m_pTextFont = &m_currentFont;
        open->m_crText = open->m_crTextHover = RGB(51, 51, 51);
        open->SetColors(RGB(225, 225, 225), RGB(208, 208, 208), RGB(225, 225, 225));
        open->m_bBorder = 1;
        open->m_crBorderNormal = open->m_crBorderHover = open->m_crBorderChecked = RGB(173, 173, 173);
        open->ShowWindow(SW_HIDE);
        open->EnableWindow(FALSE);
    }
    if (auto* link = GetDlgItemAs<CLinkLabel>(IDC_BATCH_LINK)) {
        link->SetBkColors(RGB(240, 240, 240), RGB(240, 240, 240), RGB(240, 240, 240));
        link->SetTextColors(RGB(38, 110, 214), RGB(20, 80, 170), RGB(152, 152, 152));
        link->SetLinkFont(&m_currentFont);
        link->SetAlignment(CLinkLabel::kVCenter);
        link->SetUnderline(1);
    }
    m_pCircle = GetDlgItemAs<CCircleProgressStatic>(IDC_BATCH_PROGRESS);
    if (m_pCircle) {
        m_pCircle->m_crText = RGB(235, 146, 219);
        m_pCircle->m_pFont = &m_titleFont;
        m_pCircle->SetBackgroundIcon(SkinPath(QStringLiteral("FileItemTools/progressBg.pdf")));
        m_pCircle->SetIcon(SkinPath(QStringLiteral("FileItemTools/progress.pdf")));
    }
    // Only the split modes that need a number show this pair; FillModeList and ApplyModeChoice
    // bring it back.
    for (int id : {int(IDC_BATCH_NUMBER), int(IDC_BATCH_NUMBER_LABEL)})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    // Kept because the label changes to "Max size:" for splitting by size and must return to this
    // text for splitting by page count.
    m_strMaxPagesText = GetDlgItemText(IDC_BATCH_NUMBER_LABEL);
    if (CWnd* picture = GetDlgItem(IDC_BATCH_FOLDER_PICTURE)) {
        // The control only marks a place: it is hidden, and PaintBody draws the picture at its
        // position. The separator further down is treated the same way.
        picture->ShowWindow(SW_HIDE);
        m_folderPicture =
            RenderSkinIcon(SkinPath(QStringLiteral("FolderBlue.pdf")), 0, picture->width(), picture->height());
    }

    // The list takes over the geometry of a placeholder control and stays hidden while it is
    // empty, which is PaintBody's signal to draw the hint text instead.
    m_pFileList = new CFileListView(this);
    m_pFileList->SetButtonTable(kBatchFileButtonTable, 3);
    m_pFileList->SetShowDate(false);
    m_pFileList->SetShowStatus(true);
    if (CWnd* place = GetDlgItem(IDC_BATCH_LIST_PLACE)) {
        m_pFileList->setGeometry(place->geometry());
        place->ShowWindow(SW_HIDE);
    }
    m_pFileList->hide();
    if (CWnd* sep = GetDlgItem(IDC_BATCH_SEPARATOR))
        sep->ShowWindow(SW_HIDE);

    const QString documents = GetDocumentsFolder();
    SetDlgItemText(IDC_BATCH_FOLDER, QDir::toNativeSeparators(documents));
    // The link starts out equal to the folder box. Browsing changes both, and the worker's
    // ResultPath later replaces the link alone.
    SetDlgItemText(IDC_BATCH_LINK, QDir::toNativeSeparators(documents));

    m_pModeList = new CBrxEdtComboBox(this);
    PlaceOverPlaceholder(m_pModeList, IDC_BATCH_MODE_LIST, IDC_BATCH_MODE_PLACE);
    FillModeList();
    SetDlgItemText(IDC_BATCH_NUMBER, QStringLiteral("1"));

    OnControlNotify(IDC_BATCH_ADD_FILES, BN_CLICKED, [this] { OnAddFiles(); });
    OnControlNotify(IDC_BATCH_BROWSE, BN_CLICKED, [this] { OnBrowseFolder(); });
    OnControlNotify(IDC_BATCH_SAME_FOLDER, BN_CLICKED, [this] { OnSameFolderClicked(); });
    OnControlNotify(IDC_BATCH_OPEN, BN_CLICKED, [this] { OnOpenOutput(); });
    OnControlNotify(IDC_BATCH_LINK, BN_CLICKED, [this] { OnOpenOutput(); });
    // Registered after FillModeList has chosen the starting entry, so that function sets the
    // matching fields itself instead of relying on this handler.
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM id, LPARAM) -> LRESULT {
        if (int(id) == IDC_BATCH_MODE_LIST && m_pModeList)
            OnModeListChanged(m_pModeList->GetCurSel());
        return 1;
    });
    return TRUE;
}

// Fills the choice list for the current mode and preselects an entry, setting the fields that go
// with it where the mode has any. Without the list control only the label is set.
void CMultiplDlg::FillModeList()
{
    const BatchModeList list = BatchModeEntries(m_nMode);
    if (list.labelId)
        SetDlgItemText(IDC_BATCH_MODE_LABEL, Text(list.labelId, list.label));
    if (!m_pModeList)
        return;
    m_pModeList->ResetContent();
    for (UINT id : list.entries) {
        const auto& rows = BatchTaskTable();
        const char* fallback = "";
        for (const BatchTaskRow& r : rows)
            if (r.titleId == id)
                fallback = r.title;
        CBrxEdtComboItem* item = m_pModeList->AddString(Text(id, fallback));
        int itemData = int(id);
        // Conversion entries carry the task code, by which ApplyModeChoice finds the table row
        // again. The other modes keep the text id, and ApplyModeChoice compares that id directly.
        if (m_nMode == kBatchConvert)
            for (const BatchTaskRow& r : rows)
                if (r.titleId == id)
                    itemData = r.code;
        m_pModeList->SetItemData(item, itemData);
    }
    const int row = FindBatchTaskRow(m_strOperation);
    int select = -1;
    switch (m_nMode) {
    case kBatchConvert:
        // Only rows 0 to 5 are preselected for conversion. The entry is searched by its code, so
        // list and table need not share an order; -1 means no match.
        select = row >= 0 && row <= 5 ? [&] {
            for (int i = 0; i < m_pModeList->GetCount(); ++i)
                if (m_pModeList->GetItemData(m_pModeList->GetItem(i)) == BatchTaskTable()[size_t(row)].code)
                    return i;
            return -1;
        }()
                                      : -1;
        break;
    case kBatchCreate:
        select = 0;
        m_bAllInOne = 0;
        break;
    case kBatchOcr:
        select = 1;
        break;
    case kBatchBackground:
    case kBatchWatermark:
    case kBatchHeaderFooter:
    case kBatchBates:
        // Each design mode has three consecutive table rows, the first block starting at row 13.
        // In background mode row 14 gives 14 - 13 = 1, the second action; a result outside 0 to 2
        // leaves m_nDesignAction unchanged.
        select = row - (13 + 3 * (m_nMode - kBatchBackground));
        if (select >= 0 && select < 3)
            m_nDesignAction = select;
        break;
    case kBatchCombine:
        select = 0;
        break;
    case kBatchSplit:
        select = 0;
        m_nSplitMode = 0;
        // Splitting starts by page count, which needs the number that OnInitDialog has hidden.
        for (int id : {int(IDC_BATCH_NUMBER), int(IDC_BATCH_NUMBER_LABEL)})
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(SW_SHOW);
        break;
    case kBatchCompress:
        select = 1;
        m_nCompressLevel = 2;
        break;
    default:
        break;
    }
    m_pModeList->SetCurSel(select);
}

// A negative index means that nothing is selected, and the earlier choice then stays in force.
void CMultiplDlg::OnModeListChanged(int index)
{
    if (!m_pModeList || index < 0)
        return;
    ApplyModeChoice(index, m_pModeList->GetItemData(m_pModeList->GetItem(index)));
}

// Stores the choice in the field its mode uses. The design modes take the position in the list;
// conversion, creation, splitting and compression go by the item data; the remaining modes store
// nothing.
void CMultiplDlg::ApplyModeChoice(int index, int itemData)
{
    switch (m_nMode) {
    case kBatchConvert:
        for (const BatchTaskRow& r : BatchTaskTable())
            if (r.code == itemData) {
                // Operation and extension are replaced together, so the options never pair one
                // task with the suffix of another.
                m_strOperation = QString::fromLatin1(r.operation);
                m_strOutputExt = QString::fromLatin1(r.suffix);
                break;
            }
        break;
    case kBatchCreate:
        m_bAllInOne = itemData == IDS_ALL_FILES_INTO_ONE ? 1 : 0;
        // The combined file always goes to the folder in the box.
        if (m_bAllInOne)
            if (auto* box = GetDlgItemAs<CBrxEdtCheckBox>(IDC_BATCH_SAME_FOLDER); box && box->GetCheck()) {
                // The click handler is called explicitly after the box is cleared, so that the
                // folder box and the browse button are enabled again.
                box->SetCheck(0);
                OnSameFolderClicked();
            }
        break;
    case kBatchBackground:
    case kBatchWatermark:
    case kBatchHeaderFooter:
    case kBatchBates:
        m_nDesignAction = index;
        break;
    case kBatchSplit: {
        // These are the numbers RunSplit switches on: 1 for top-level bookmarks, 2 for file size,
        // 0 for page count.
        m_nSplitMode = itemData == IDS_SPLIT_TOP_LEVEL_BOOKMARK ? 1 : itemData == IDS_SPLIT_FILE_SIZE ? 2 : 0;
        SetDlgItemText(IDC_BATCH_NUMBER_LABEL,
                       m_nSplitMode == 2 ? Text(IDS_BATCH_MAX_SIZE, "Max size:") : m_strMaxPagesText);
        // Splitting by bookmarks takes no number, so the field and its label disappear for mode 1
        // alone.
        for (int id : {int(IDC_BATCH_NUMBER), int(IDC_BATCH_NUMBER_LABEL)})
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(m_nSplitMode == 1 ? SW_HIDE : SW_SHOW);
        break;
    }
    case kBatchCompress:
        // Low, medium and high become 0, 1 and 2; any other entry becomes 3.
        m_nCompressLevel = itemData == IDS_LOW ? 0 : itemData == IDS_MEDIUM ? 1 : itemData == IDS_HIGH ? 2 : 3;
        break;
    default:
        break;
    }
}

// Only creation accepts the wider set of source files; the other modes start from PDF files. An
// empty selection returns false, and OnAddFiles then adds nothing.
bool CMultiplDlg::ChooseFiles(QStringList* paths)
{
    const QString filter = m_nMode == kBatchCreate ? Text(IDS_BATCH_SUPPORTED_FILES_FILTER,
                                                          "Image Files (*.bmp,*.jpg,*.png)|*.bmp;*.jpg;*.png||")
                                                   : Text(IDS_PDF_FILES_FILTER, "PDF Files (*.pdf)|*.pdf||");
    *paths = AskOpenFileNames(this, m_strTitle, QtFilter(filter));
    return !paths->isEmpty();
}

void CMultiplDlg::OnAddFiles()
{
    QStringList paths;
    if (ChooseFiles(&paths))
        AddFiles(paths);
}

void CMultiplDlg::AddFiles(const QStringList& paths)
{
    // The list is fixed once a run has started, because the worker has its own copy of the files
    // and reports by row index. A finished dialog takes no new files either.
    if (!m_pFileList || m_running || m_finished)
        return;
    for (QString path : paths) {
        if (path.isEmpty())
            continue;
        if (path.endsWith(QLatin1Char('.')))
            path += QStringLiteral("pdf");
        else if (QFileInfo(path).suffix() == QLatin1String("pdf")) {
            // The password is asked for now and stored under the path, where OnOK looks it up. An
            // empty result is not stored, but the file is added all the same.
            const QString password = ProbePdfPassword(path);
            if (!password.isEmpty())
                m_mapPasswords[path] = password;
        }
        m_pFileList->AddFile(path);
    }
    if (m_pFileList->GetItemCount() > 0) {
        m_pFileList->show();
        if (CWnd* start = GetDlgItem(IDOK))
            start->EnableWindow(TRUE);
    }
    Invalidate();
}

// Returns false when the prompt is dismissed and leaves the output string untouched in that case.
bool CMultiplDlg::PromptPassword(const QString& path, QString* password)
{
    CUnlockPwdDlg prompt(this);
    prompt.m_bDimOwner = 0;
    prompt.SetStrings(QFileInfo(path).fileName(), QString(), QString());
    if (prompt.DoModal() != IDOK)
        return false;
    *password = prompt.m_strPassword;
    return true;
}

// Returns the password that opened the document, or an empty string when none was needed, the
// prompt was dismissed, the attempts ran out or loading failed for another reason.
QString CMultiplDlg::ProbePdfPassword(const QString& path)
{
    const EngineDocumentRef doc(PDSDK_NewDocument());
    if (!doc)
        return {};
    QString accepted;
    int r = doc->Load(path, 0);
    // Up to three prompts follow the first load. The loop also ends as soon as a load returns
    // anything but the password result.
    for (int tries = 0; r == kPdfLoadPassword && tries < 3; ++tries) {
        QString typed;
        if (!PromptPassword(path, &typed))
            break;
        doc->SetPassword(typed.toUtf8());
        r = doc->Load(path, 0);
        if (r == kPdfLoadOk)
            accepted = typed;
    }
    return accepted;
}

void CMultiplDlg::OnBrowseFolder()
{
    QString folder = GetDlgItemText(IDC_BATCH_FOLDER);
    if (!BrowseForFolder(Text(IDS_BROWSE_FOLDER_TITLE, "VorelPDF"), &folder, this))
        return;
    // The link is updated along with the box because OnOpenOutput reads its target from the link.
    folder = QDir::toNativeSeparators(QDir::cleanPath(folder));
    SetDlgItemText(IDC_BATCH_FOLDER, folder);
    SetDlgItemText(IDC_BATCH_LINK, folder);
}

bool CMultiplDlg::SameFolderChecked() const
{
    auto* box = GetDlgItemAs<CBrxEdtCheckBox>(IDC_BATCH_SAME_FOLDER);
    return box && box->GetCheck() == 1;
}

// Brings the folder box and browse button in line with the check box; code that changes the check
// itself has to call this too.
void CMultiplDlg::OnSameFolderClicked()
{
    const bool same = SameFolderChecked();
    for (int id : {int(IDC_BATCH_FOLDER), int(IDC_BATCH_BROWSE)})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(!same);
}

// Gathers the settings on the dialog's thread, so the worker does not have to read any controls.
// The split value is missing here, as OnOK fills it from the number field.
BatchOptions CMultiplDlg::SnapshotOptions() const
{
    BatchOptions o;
    o.services = FeatureBatchServices();
    o.mode = m_nMode;
    o.operation = m_strOperation;
    // Creation writes PDF whatever extension the opener passed in; the other modes use the stored
    // one.
    o.outputExt = m_nMode == kBatchCreate ? QStringLiteral(".pdf") : m_strOutputExt;
    o.sameFolder = SameFolderChecked();
    // The box shows native separators, while the options carry Qt's forward slashes.
    o.folder = QDir::fromNativeSeparators(GetDlgItemText(IDC_BATCH_FOLDER).trimmed());
    o.splitMode = std::max(0, m_nSplitMode);
    o.designAction = m_nDesignAction < 0 ? 0 : m_nDesignAction;
    o.designer = m_pPageDesigner;
    o.compressLevel = m_nCompressLevel;
    o.allInOne = m_bAllInOne != 0;
    // The choice last made in the OCR language dialog; "English," when none was made.
    const QString remembered = RememberedOcrLanguages();
    o.ocrLanguages = remembered.isEmpty() ? QStringLiteral("English,") : remembered;
    if (CVorelPDFApp* app = GetVorelApp())
        o.accessToken = app->GetAccessToken();
    o.pollIntervalMs = m_nPollIntervalMs;
    o.designWritten = m_designWritten;
    return o;
}

void CMultiplDlg::OnOK()
{
    // Apart from an empty list, this blocks a second start: assigning to m_worker while it still
    // holds a joinable thread would terminate the program.
    if (m_running || m_finished || !m_pFileList || m_pFileList->GetItemCount() == 0)
        return;
    BatchOptions options = SnapshotOptions();
    // A non-zero result is the id of the message to show. The same call stores the checked number
    // in options.splitValue, and since nothing has started yet, returning needs no clean-up.
    if (const unsigned problem = BatchStartProblem(options, GetDlgItemText(IDC_BATCH_NUMBER), &options.splitValue)) {
        MessageBox(this, LoadLangString(problem), QString(), MB_OK);
        return;
    }
    std::vector<BatchFile> files;
    for (int i = 0; i < m_pFileList->GetItemCount(); ++i) {
        const QString path = m_pFileList->GetItemPath(i);
        // A path without a stored password yields an empty one. Encoding it as UTF-8 matches the
        // way ProbePdfPassword tried it.
        files.push_back({path, m_mapPasswords.value(path).toUtf8()});
        m_pFileList->SetItemStatus(i, kBatchWorking);
    }
    // Both flags are reset before the thread exists. Resetting them later could wipe out a cancel
    // or the worker's own end signal.
    m_bCancel = false;
    m_workerDone = false;
    m_astrOpenFolders.clear();
    ShowRunning(true);
    QPointer<CMultiplDlg> self(this);
    // The files and options are moved into the thread's closure, so the worker owns its copies and
    // later changes in the dialog do not reach it.
    m_worker = std::thread([this, self, files = std::move(files), options = std::move(options)] {
        Report report(this);
        BatchSummary summary = RunBatch(files, options, m_bCancel, report);
        // Queued like the reports, so the summary is handled after the progress and status calls
        // posted before it. After a cancel FinishBatch is skipped, as the dialog is already
        // closing.
        QMetaObject::invokeMethod(
            this,
            [self, summary] {
                if (!self)
                    return;
                self->m_summary = summary;
                if (!summary.cancelled)
                    self->FinishBatch();
            },
            Qt::QueuedConnection);
        // Must remain the worker's last step: once it is set, WaitForWorker stops handling events
        // and joins, and a blocking question asked after that would get no answer.
        m_workerDone = true;
    });
}

// Start is disabled both when a run begins and when it ends, so one dialog runs one batch. Adding
// files and the row tools come back only if the dialog is neither running nor finished.
void CMultiplDlg::ShowRunning(bool running)
{
    m_running = running;
    if (CWnd* start = GetDlgItem(IDOK))
        start->EnableWindow(FALSE);
    if (CWnd* add = GetDlgItem(IDC_BATCH_ADD_FILES))
        add->EnableWindow(!running && !m_finished);
    if (m_pFileList)
        m_pFileList->SetToolsVisible(!running && !m_finished);
    if (m_pCircle) {
        m_pCircle->ShowWindow(running ? SW_SHOW : SW_HIDE);
        running ? m_pCircle->StartAnimation() : m_pCircle->StopAnimation();
    }
}

void CMultiplDlg::SetProgress(int v)
{
    int p = v;
    const int n = m_pFileList ? m_pFileList->GetItemCount() : 0;
    // In compress mode v counts within the current file and is scaled to that file's share. With
    // four files, index 1 and v = 50 this gives 25 + 12.5, shown as 37%. The other modes pass a
    // value for the whole run.
    if (m_nMode == kBatchCompress && n > 0) {
        const double s = n <= 1 ? 1.0 : 1.0 / n;
        p = int(double(std::max(0, m_nCurrentFile)) / n * 100 + v * s);
    }
    m_nPercent = std::clamp(p, 0, 100);
    if (m_pCircle)
        m_pCircle->SetText(QStringLiteral("%1%").arg(m_nPercent));
}

QString CMultiplDlg::GetProgressText() const { return m_pCircle ? m_pCircle->GetText() : QString(); }

void CMultiplDlg::SetFileStatus(int status, const QString& reason)
{
    if (!m_pFileList)
        return;
    // A skipped file shows no picture; its reason says why.
    m_pFileList->SetItemStatus(m_nCurrentFile, status == kBatchSkipped ? kBatchWorking : status);
    // The reason is attached for every status, so an empty reason also clears an earlier tooltip.
    m_pFileList->SetItemTooltip(m_nCurrentFile, reason);
}

// m_finished has to be set before ShowRunning(false), which would otherwise enable adding files
// again.
void CMultiplDlg::FinishBatch()
{
    m_finished = true;
    ShowRunning(false);
    // One finished file is enough to count as success: 1 of 10 still shows the success picture and
    // the "Finish" caption.
    m_success = m_summary.done > 0;
    const QString picture = m_success ? QStringLiteral("success_big.pdf") : QStringLiteral("fail_big.pdf");
    // The progress circle is hidden by now, but its geometry still gives the size and place of the
    // result picture.
    const CRect circle = m_pCircle ? CRect(m_pCircle->geometry()) : CRect();
    const int side = std::min(circle.Width(), circle.Height());
    m_resultPicture = RenderSkinIcon(SkinPath(picture), 0, side, side);
    if (m_success)
        SetDlgItemText(IDCANCEL, Text(IDS_BATCH_FINISH, "Finish"));
    if (CWnd* open = GetDlgItem(IDC_BATCH_OPEN)) {
        open->ShowWindow(SW_SHOW);
        open->EnableWindow(TRUE);
    }
    Invalidate();
}

// Requires m_workerDone to be true when no run was started, or the loop would not end. Set
// m_bCancel before calling, otherwise this waits for the whole batch to complete.
void CMultiplDlg::WaitForWorker()
{
    // The worker's questions come as blocking calls to this thread: keep answering them (they
    // see the cancel flag and return at once) until the worker has ended.
    while (!m_workerDone.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (m_worker.joinable())
        m_worker.join();
}

void CMultiplDlg::OnCancel()
{
    // The flag comes first so that the worker and any pending question see it during the wait. The
    // base class may close the dialog only after the thread has been joined.
    m_bCancel = true;
    if (m_pCircle)
        m_pCircle->StopAnimation();
    WaitForWorker();
    CSkinnedDialogFrame::OnCancel();
}

void CMultiplDlg::OnDestroy()
{
    // Covers closing that did not go through OnCancel; after OnCancel the worker has already been
    // joined and the wait returns at once.
    m_bCancel = true;
    WaitForWorker();
    CSkinnedDialogFrame::OnDestroy();
}

void CMultiplDlg::OnOpenOutput()
{
    // With output beside the sources there may be several folders, so each one the worker reported
    // is opened and the link is ignored.
    if (SameFolderChecked()) {
        for (const QString& folder : m_astrOpenFolders)
            OpenFolderExternally(folder);
        return;
    }
    const QString t = QDir::fromNativeSeparators(GetDlgItemText(IDC_BATCH_LINK));
    if (t.isEmpty())
        return;
    const QFileInfo info(t);
    // A path without a suffix is treated as a folder even when no such folder exists on disk.
    if (info.isDir() || info.suffix().isEmpty()) {
        OpenFolderExternally(t);
        return;
    }
    // Results other than PDF are only shown in their folder; a PDF is opened in the application
    // itself.
    if (info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0) {
        ShowFileInFolder(t);
        return;
    }
    if (CVorelPDFApp* app = GetVorelApp())
        app->OpenFiles({t});
    // Closes the dialog through the normal cancel path, which includes waiting for the worker.
    OnCancel();
}

// Runs on the dialog's thread, called through Report while the worker waits for the returned text.
QString CMultiplDlg::DesignOpenDocument(const QString& outputPath, int kind, int action)
{
    return pagedesigncmd::ApplyToOwnDocument(m_pPageDesigner, kind, action, outputPath);
}

// Draws what the hidden placeholder controls mark out, using their geometry, so a change of the
// dialog layout carries over without changes here.
void CMultiplDlg::PaintBody(QPainter& g)
{
    if (CWnd* sep = GetDlgItem(IDC_BATCH_SEPARATOR)) {
        const QRect r = sep->geometry();
        g.setPen(QColor(213, 213, 213));
        g.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
    }
    if (m_pFileList) {
        const QRect list = m_pFileList->geometry();
        if (m_pFileList->isHidden()) {
            g.fillRect(list, QColor(250, 250, 250));
            g.setFont(m_titleFont);
            g.setPen(QColor(184, 184, 184));
            g.drawText(list.adjusted(12, 40, -12, -40), Qt::AlignCenter | Qt::TextWordWrap,
                       Text(IDS_BATCH_ADD_FILES_HINT,
                            "Click 'Add Files' to add files, then click 'Start' to start batch processing."));
        }
        g.setPen(QColor(204, 204, 204));
        g.setBrush(Qt::NoBrush);
        // Qt draws a one-pixel outline one pixel past the right and bottom of the rectangle.
        // Moving only the top left corner by -1 therefore puts the frame just outside the list on
        // all four sides.
        g.drawRect(list.adjusted(-1, -1, 0, 0));
    }
    if (CWnd* picture = GetDlgItem(IDC_BATCH_FOLDER_PICTURE); picture && !m_folderPicture.isNull())
        g.drawImage(picture->geometry().topLeft(), m_folderPicture);
    CWnd* edit = GetDlgItem(IDC_BATCH_FOLDER);
    CWnd* browse = GetDlgItem(IDC_BATCH_BROWSE);
    if (edit && browse) {
        // One frame encloses the folder box and the browse button, so the two look like a single
        // field.
        QRect box(edit->geometry().topLeft(), QPoint(browse->geometry().right() + 2, edit->geometry().bottom()));
        box.adjust(-2, -2, 2, 2);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setPen(QColor(204, 204, 204));
        g.setBrush(Qt::white);
        // The half-pixel inset centres the one-pixel pen on whole pixels, which keeps the
        // antialiased straight edges sharp.
        g.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        g.setRenderHint(QPainter::Antialiasing, false);
    }
    // The picture exists only after FinishBatch. It is centred where the progress circle was,
    // using the size PictureSize reports.
    if (!m_resultPicture.isNull() && m_pCircle) {
        const QRect r = m_pCircle->geometry();
        const QSize size = PictureSize(m_resultPicture);
        g.drawImage(QPoint(r.center().x() - size.width() / 2, r.center().y() - size.height() / 2), m_resultPicture);
    }
}

#include "moc_MultiplDlg.cpp"
