/*
 * Shows a document's description and security on two tab pages inside one dialog.
 * CDocumentPropertiesDlg creates both pages, passes them the document and the callbacks, and then
 * only switches their visibility. Each page fills its fields once, in its own OnInitDialog, so
 * later changes to the document don't show in an open dialog. The security page turns the
 * permission word into allowed or not allowed rows and runs the callbacks when the user asks for a
 * change; it alters no document itself.
 */
#include "protect/DocumentPropertiesDlg.h"

#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "app/PdfDate.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"
#include "ui/controls/TextStatic.h"

#include <QRegularExpression>

#include <vector>

namespace {

// The summary rows and when each reads "Allowed".
constexpr std::uint32_t kPrint = 0x4, kModify = 0x8, kCopy = 0x10, kAnnotate = 0x20, kFill = 0x100, kAccess = 0x200,
                        kAssemble = 0x400;

// One of the bits is enough; a row that needs several at once has to compare the masked value
// instead.
bool Any(std::uint32_t p, std::uint32_t bits) { return (p & bits) != 0; }

// Size of the current page (else the first) in points.
bool PageSize(IDocServices* doc, float* width, float* height)
{
    // A current page counts only when its engine page exists; otherwise the first page is measured
    // through the engine.
    if (CBrxEdtPage* page = doc->GetCurrentPage(nullptr); page && page->GetEnginePage()) {
        *width = page->GetEnginePage()->GetWidth();
        *height = page->GetEnginePage()->GetHeight();
        return true;
    }
    IPdfEngineDocument* engine = doc->GetEngineDocument();
    // The count is checked first, so an empty document gives false and the size field is left
    // unfilled.
    return engine && engine->GetPageCount() > 0 && engine->GetPageSizes(1, width, height) > 0;
}

// An information date as the interface language writes it; text that is not a PDF date as it stands.
QString DisplayDate(const QString& raw)
{
    // Only the start is tested: an optional "D:" and eight digits, for year, month and day. A
    // shorter PDF date, such as a bare year, fails the test and is shown as stored. Being static,
    // the expression is built once.
    static const QRegularExpression pdfDate(QStringLiteral("^(D:)?\\d{8}"));
    const QString text = raw.trimmed();
    if (!pdfDate.match(text).hasMatch())
        return raw;
    const QString shown = CPdfDate::FormatForDisplay(CPdfDate(text), true, false);
    // A date that passes the test but can't be formatted also falls back to the stored text, so
    // the field never goes blank over an odd value.
    return shown.isEmpty() ? raw : shown;
}

} // namespace

CDocInfoDlg::CDocInfoDlg(CWnd* parent) : CDialogEx(IDD_DOC_INFO_PAGE, parent) {}

BOOL CDocInfoDlg::OnInitDialog()
{
    IPdfEngineDocument* engine = m_pDocServices ? m_pDocServices->GetEngineDocument() : nullptr;
    // Without a document the fields keep what the dialog template gave them, and the page still
    // opens.
    if (!engine)
        return TRUE;
    SetDlgItemText(IDC_DOC_INFO_FILE, m_pDocServices->GetPathName());
    const std::pair<int, const char*> info[] = {
        {IDC_DOC_INFO_PAGE_TITLE_EDIT, "Title"},      {IDC_DOC_INFO_PAGE_AUTHOR_EDIT, "Author"},
        {IDC_DOC_INFO_PAGE_SUBJECT_EDIT, "Subject"},  {IDC_DOC_INFO_KEYWORDS, "Keywords"},
        {IDC_DOC_INFO_CREATED, "CreationDate"},       {IDC_DOC_INFO_MODIFIED, "ModDate"},
        {IDC_DOC_INFO_PAGE_PRODUCER_EDIT, "Producer"}};
    for (const auto& [id, key] : info) {
        const QString value = engine->GetInfo(key);
        // Only the two date rows go through DisplayDate; the others show the engine's text
        // unchanged.
        SetDlgItemText(id, id == IDC_DOC_INFO_CREATED || id == IDC_DOC_INFO_MODIFIED ? DisplayDate(value) : value);
    }
    float width = 0, height = 0;
    if (PageSize(m_pDocServices, &width, &height)) {
        // In the interface language's numbers: "8,50" in German, "8.50" in English.
        const QLocale numbers = GetInterfaceLocale();
        // 72 points make an inch: a page of 612 by 792 points reads "8.50 * 11.00" in English.
        SetDlgItemText(IDC_DOC_INFO_PAGE_SIZE, numbers.toString(width / 72.0, 'f', 2) + QStringLiteral(" * ") +
                                                   numbers.toString(height / 72.0, 'f', 2) + QLatin1Char(' ') +
                                                   LoadLangString(IDS_UNIT_INCHES));
    }
    SetDlgItemText(IDC_DOC_INFO_PDF_VERSION, engine->GetPdfVersion());
    SetDlgItemText(IDC_DOC_INFO_PAGE_COUNT, QString::number(m_pDocServices->GetPageCount()));
    return TRUE;
}

CDocSecurityDlg::CDocSecurityDlg(CWnd* parent) : CDialogEx(IDD_DOC_SECURITY_PAGE, parent) {}

void CDocSecurityDlg::ShowRestrictions(int permissions, bool encrypted)
{
    // The word comes as a signed int and is often negative; unsigned, -4 becomes 0xFFFFFFFC and
    // the masks apply cleanly. Several rows accept more than one bit, since a wider right includes
    // a narrower one. With 0x104 (print and fill), printing and the sixth label read allowed, the
    // seventh does so only without encryption, and the other six rows read not allowed.
    const std::uint32_t p = std::uint32_t(permissions);
    const bool canFill = Any(p, kFill | kAnnotate | kModify);
    const std::pair<int, bool> rows[] = {
        {IDC_DOC_SECURITY_PRINTING, Any(p, kPrint)},
        {IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL, Any(p, kModify)},
        {IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL_SECOND, Any(p, kAssemble | kModify)},
        {IDC_DOC_SECURITY_ACCESSIBILITY, Any(p, kCopy | kAccess)},
        {IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL_THIRD, Any(p, kCopy)},
        {IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL_FOURTH, (p & (kModify | kAnnotate)) == (kModify | kAnnotate)},
        {IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL_FIFTH, Any(p, kAnnotate)},
        {IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL_SIXTH, canFill},
        {IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL_SEVENTH, canFill && !encrypted},
    };
    for (const auto& [id, allowed] : rows)
        SetDlgItemText(id, LoadLangString(allowed ? IDS_ALLOWED : IDS_NOT_ALLOWED));
}

BOOL CDocSecurityDlg::OnInitDialog()
{
    auto* method = GetDlgItemAs<CComboBox>(IDC_DOC_SECURITY_METHOD);
    if (method) {
        // The order fixes the indexes used below: 0 is no protection, 1 is password protection.
        method->AddString(LoadLangString(IDS_NO_PROTECTION));
        method->AddString(LoadLangString(IDS_PASSWORD_PROTECTION));
        method->SetCurSel(0);
    }
    IPdfEngineDocument* engine = m_pDocServices ? m_pDocServices->GetEngineDocument() : nullptr;
    // Whether the user may change the protection; stays false without a document, which disables
    // both controls.
    bool usable = engine != nullptr;
    if (engine) {
        const int p = engine->GetPermissions();
        const bool encrypted = engine->IsEncrypted() != 0;
        ShowRestrictions(p, encrypted);
        // The two lowest bits are ignored, and every other bit has to be set: -4 passes, while -8
        // also lacks the print bit 0x4 and fails. This result stands only for unencrypted
        // documents, since the encrypted branch below overwrites it.
        if ((std::uint32_t(p) | 3u) != 0xFFFFFFFFu)
            usable = false;
        if (encrypted) {
            if (method)
                method->SetCurSel(1);
            // With encryption the permission bits no longer matter here: owner access alone
            // decides.
            usable = engine->IsOwnerAccess() != 0;
        }
    }
    if (method)
        method->setEnabled(usable);
    if (CWnd* change = GetDlgItem(IDC_DOC_SECURITY_CHANGE))
        change->setEnabled(usable);
    // The callback is looked up at the click, so it may be set after the page was initialised;
    // when empty, the click does nothing.
    OnControlNotify(IDC_DOC_SECURITY_CHANGE, BN_CLICKED, [this] {
        if (m_changeSetting)
            m_changeSetting();
    });
    // Attached after the initial selection is made, so presetting the list can't start a removal
    // or a change. The captured control pointer may be null, hence the test in both branches.
    OnControlNotify(IDC_DOC_SECURITY_METHOD, CBN_SELCHANGE, [this, method] {
        if (method && method->GetCurSel() == 0 && m_removeSecurity)
            m_removeSecurity();
        else if (method && method->GetCurSel() == 1 && m_changeSetting)
            m_changeSetting();
    });
    return TRUE;
}

CDocumentPropertiesDlg::CDocumentPropertiesDlg(CWnd* parent) : CDialogEx(IDD_DOCUMENT_PROPERTIES, parent)
{
    // A member and not a local, because the tiles are given its address and not a copy.
    m_tabFont = InterfaceFont(18, QFont::Bold);
}

BOOL CDocumentPropertiesDlg::OnInitDialog()
{
    for (int id : {IDC_DOCUMENT_PROPERTIES_DESCRIPTION_TAB, IDC_DOCUMENT_PROPERTIES_SECURITY_TAB})
        if (auto* tile = GetDlgItemAs<CBrxEdtTextStatic>(id)) {
            tile->SetColors(0xF0F0F0, 0xF0F0F0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
            tile->SetFonts(&m_tabFont, nullptr);
            // The tile's own caption becomes its first text; the second is empty, which is why no
            // second font is set.
            tile->SetTexts(tile->GetWindowText(), QString());
        }
    // Gives the pages their position and height; if the frame control is absent, a strip 200
    // pixels high starting 40 pixels down takes its place.
    const QRect frame = GetDlgItem(IDC_DOCUMENT_PROPERTIES_PAGE_FRAME)
                            ? GetDlgItem(IDC_DOCUMENT_PROPERTIES_PAGE_FRAME)->geometry()
                            : QRect(0, 40, width(), 200);
    // The pages read the document as the user opens the dialog: its recordings give it back meanwhile.
    const RecordingsCalledOff off(m_pDocServices ? m_pDocServices->GetEngineDocument() : nullptr);
    // Document and callbacks are set before Create, because a page reads m_pDocServices only once,
    // in OnInitDialog, and stays unfilled if it is null then.
    m_pInfoPage = new CDocInfoDlg(this);
    m_pInfoPage->m_pDocServices = m_pDocServices;
    m_pSecurityPage = new CDocSecurityDlg(this);
    m_pSecurityPage->m_pDocServices = m_pDocServices;
    // Copied here, so both callbacks have to be set on this dialog before it is initialised; a
    // later assignment would not reach the page.
    m_pSecurityPage->m_changeSetting = m_changeSetting;
    m_pSecurityPage->m_removeSecurity = m_removeSecurity;
    for (CDialog* page : {static_cast<CDialog*>(m_pInfoPage), static_cast<CDialog*>(m_pSecurityPage)}) {
        page->Create(0, this);
        // The page keeps its own width and takes only position and height from the frame.
        page->setGeometry(frame.left(), frame.top(), page->width(), frame.height());
    }
    OnControlNotify(IDC_DOCUMENT_PROPERTIES_DESCRIPTION_TAB, BN_CLICKED, [this] { SelectTab(0); });
    OnControlNotify(IDC_DOCUMENT_PROPERTIES_SECURITY_TAB, BN_CLICKED, [this] { SelectTab(1); });
    SelectTab(m_nInitialTab < 0 ? 0 : m_nInitialTab);
    return TRUE;
}

// Each tile and page is compared with its own number, so 0 or 1 shows one page and hides the
// other, while a different value hides both. The null checks allow a call before the pages are
// made.
void CDocumentPropertiesDlg::SelectTab(int tab)
{
    // The field also serves as the current tab: after a switch it holds the tab last shown.
    m_nInitialTab = tab;
    if (auto* t = GetDlgItemAs<CBrxEdtTextStatic>(IDC_DOCUMENT_PROPERTIES_DESCRIPTION_TAB))
        t->SetSelected(tab == 0);
    if (auto* t = GetDlgItemAs<CBrxEdtTextStatic>(IDC_DOCUMENT_PROPERTIES_SECURITY_TAB))
        t->SetSelected(tab == 1);
    if (m_pInfoPage)
        m_pInfoPage->setVisible(tab == 0);
    if (m_pSecurityPage)
        m_pSecurityPage->setVisible(tab == 1);
}

#include "moc_DocumentPropertiesDlg.cpp"
