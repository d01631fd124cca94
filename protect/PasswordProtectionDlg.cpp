#include "protect/PasswordProtectionDlg.h"

#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "document/PendingSecurity.h"
#include "engine/PdfDocument.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "protect/PasswordPages.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/TextStatic.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPainter>

namespace {
} // namespace

CPasswordProtectionDlg::CPasswordProtectionDlg(int initialTab, CWnd* parent)
    : CSkinnedDialogFrame(IDD_PASSWORD_PROTECTION, parent), m_nInitialTab(initialTab ? 1 : 0)
{
    // Frameless with rounded corners over the dimmed main window; Esc and Cancel close it.
    SetCaptionBar(false);
    SetCloseBox(false);
    m_tabFont = InterfaceFont(18, QFont::Bold);
}

CPasswordProtectionDlg::~CPasswordProtectionDlg()
{
    WipeSecret(m_strOpenPassword);
    WipeSecret(m_strPermPassword);
}

void CPasswordProtectionDlg::SetDocument(IPdfEngineDocument* doc)
{
    if (!doc)
        return;
    m_pEngineDoc = doc;
    // Read as the dialog opens, the user's action: the views record again afterwards.
    const RecordingsCalledOff off(doc);
    int algorithm = 0, keyLength = 0, metadata = 0;
    doc->GetSecurityInfo(&algorithm, &keyLength, &metadata);
    // A file protected with one of the three algorithms keeps it; any other starts on 256-bit AES.
    m_nAlgorithm = doc->IsEncrypted() && algorithm >= 1 && algorithm <= 3 ? algorithm : 3;
    m_nPermissions = doc->GetPermissions();
    // An unprotected file starts with its metadata encrypted along with the rest.
    m_bNoMetadataEncryption = doc->IsEncrypted() && !doc->IsMetadataEncrypted() ? 1 : 0;
}

INT_PTR CPasswordProtectionDlg::DoModal()
{
    if (!m_pEngineDoc)
        return 0;
    return CSkinnedDialogFrame::DoModal();
}

BOOL CPasswordProtectionDlg::OnInitDialog()
{
    CSkinnedDialogFrame::OnInitDialog();
    struct Tab {
        int id;
        UINT text;
        const char* icon;
    };
    const Tab tabs[] = {{IDC_PASSWORD_PROTECTION_OPEN_TAB, IDS_TILE_DOCUMENT_OPEN, "Protection/DocumentOpenPwd.pdf"},
                        {IDC_PASSWORD_PROTECTION_PERM_TAB, IDS_TILE_PERMISSION, "Protection/Permissions.pdf"}};
    for (const Tab& tab : tabs)
        if (auto* tile = GetDlgItemAs<CBrxEdtTextStatic>(tab.id)) {
            tile->SetColors(0xF0F0F0, 0xF0F0F0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
            tile->SetFonts(&m_tabFont, nullptr);
            tile->SetTexts(LoadLangString(tab.text), QString());
            tile->SetIcon(SkinPath(QString::fromLatin1(tab.icon)));
        }
    FitTabTitles();
    FitNote();
    OnControlNotify(IDC_PASSWORD_PROTECTION_OPEN_TAB, BN_CLICKED, [this] {
        SelectTab(0);
        ShowCurrentPage();
    });
    OnControlNotify(IDC_PASSWORD_PROTECTION_PERM_TAB, BN_CLICKED, [this] {
        SelectTab(1);
        ShowCurrentPage();
    });

    const QRect frame = GetDlgItem(IDC_PASSWORD_PROTECTION_PAGE_FRAME)
                            ? GetDlgItem(IDC_PASSWORD_PROTECTION_PAGE_FRAME)->geometry()
                            : QRect(0, 40, width(), 100);
    m_pOpenPage = new COpenPwdDlg(this);
    m_pOpenPage->SetInitialPassword(m_strOpenPassword);
    m_pOpenPage->SetInitialAlgorithm(m_nAlgorithm);
    m_pOpenPage->SetInitialNoMetadata(m_bNoMetadataEncryption != 0);
    m_pPermPage = new CPermPwdDlg(this);
    m_pPermPage->SetInitialPassword(m_strPermPassword);
    m_pPermPage->SetInitialAlgorithm(m_nAlgorithm);
    m_pPermPage->SetInitialNoMetadata(m_bNoMetadataEncryption != 0);
    m_pPermPage->SetInitialPermissions(m_nPermissions);
    for (CPasswordPage* page : {static_cast<CPasswordPage*>(m_pOpenPage), static_cast<CPasswordPage*>(m_pPermPage)}) {
        page->Create(0, this);
        page->SetResizeHandler([this](int delta) { ResizeBy(delta); });
        page->move(frame.topLeft());
        page->hide();
    }
    // Tab goes through the page's fields before Apply and Cancel, which stand below the pages (the
    // pages are made after the buttons, so the toolkit's order would reach the buttons first).
    QWidget* previous = nullptr;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (m_pOpenPage->isAncestorOf(w) || m_pPermPage->isAncestorOf(w))
            previous = w;
    for (int id : {IDOK, IDCANCEL})
        if (CWnd* button = GetDlgItem(id); button && previous) {
            auto* push = dynamic_cast<CButton*>(button);
            QWidget* focusable = push ? static_cast<QWidget*>(push->GetQtButton()) : button;
            QWidget::setTabOrder(previous, focusable);
            previous = focusable;
        }
    // The frame's height is what a collapsed page and the buttons below it need.
    const int collapsed = std::max(m_pOpenPage->height(), m_pPermPage->height());
    ResizeBy(collapsed - frame.height());
    SelectTab(m_nInitialTab);
    ShowCurrentPage();
    m_bInitDone = true;
    return TRUE;
}

CWnd* CPasswordProtectionDlg::GetTabTile(int tab) const
{
    return GetDlgItem(tab == 1 ? IDC_PASSWORD_PROTECTION_PERM_TAB : IDC_PASSWORD_PROTECTION_OPEN_TAB);
}

CWnd* CPasswordProtectionDlg::GetNote() const { return GetDlgItem(IDC_PASSWORD_PROTECTION_NOTE); }

void CPasswordProtectionDlg::FitTabTitles()
{
    // Both titles in one type, the largest in which each fits its tile beside the icon.
    const auto fits = [this] {
        for (int id : {IDC_PASSWORD_PROTECTION_OPEN_TAB, IDC_PASSWORD_PROTECTION_PERM_TAB})
            if (auto* tile = GetDlgItemAs<CBrxEdtTextStatic>(id); tile && !tile->TitleFits())
                return false;
        return true;
    };
    for (int px = m_tabFont.pixelSize() - 1; !fits() && px >= kSmallestTabFontPixels; --px)
        m_tabFont.setPixelSize(px);
}

void CPasswordProtectionDlg::FitNote()
{
    // A translated note may need more lines than the template gives: the note grows, and the
    // buttons and the dialog's bottom move down with it.
    CWnd* note = GetDlgItem(IDC_PASSWORD_PROTECTION_NOTE);
    if (!note)
        return;
    const QRect needed = QFontMetrics(note->font())
                             .boundingRect(QRect(0, 0, note->width(), 100000), Qt::TextWordWrap, note->GetWindowText());
    const int extra = needed.height() - note->height();
    if (extra <= 0)
        return;
    note->resize(note->width(), needed.height());
    ResizeBy(extra);
    note->move(note->x(), note->y() - extra);
}

void CPasswordProtectionDlg::PaintBody(QPainter& painter)
{
    // The chosen tab opens onto its page: a white band behind the tile.
    if (CWnd* tile = GetDlgItem(m_nCurTab == 1 ? IDC_PASSWORD_PROTECTION_PERM_TAB : IDC_PASSWORD_PROTECTION_OPEN_TAB);
        tile && tile->isVisible())
        painter.fillRect(tile->geometry().adjusted(0, -12, 0, 12).intersected(rect()), QColor(255, 255, 255));
}

void CPasswordProtectionDlg::SelectTab(int tab)
{
    if (tab == m_nCurTab)
        return;
    m_nCurTab = tab;
    if (auto* open = GetDlgItemAs<CBrxEdtTextStatic>(IDC_PASSWORD_PROTECTION_OPEN_TAB))
        open->SetSelected(tab == 0);
    if (auto* perm = GetDlgItemAs<CBrxEdtTextStatic>(IDC_PASSWORD_PROTECTION_PERM_TAB))
        perm->SetSelected(tab == 1);
}

CPasswordPage* CPasswordProtectionDlg::GetPage(int tab) const
{
    return tab == 0 ? static_cast<CPasswordPage*>(m_pOpenPage) : static_cast<CPasswordPage*>(m_pPermPage);
}

void CPasswordProtectionDlg::ShowCurrentPage()
{
    CPasswordPage* shown = GetPage(m_nCurTab);
    CPasswordPage* other = GetPage(1 - m_nCurTab);
    if (!shown || !other)
        return;
    other->CollapseAndShow(m_bInitDone);
    other->hide();
    shown->CollapseAndShow(m_bInitDone);
}

void CPasswordProtectionDlg::ResizeBy(int delta)
{
    if (delta == 0)
        return;
    setFixedSize(width(), height() + delta);
    for (int id : {int(IDOK), int(IDCANCEL), IDC_PASSWORD_PROTECTION_NOTE})
        if (CWnd* w = GetDlgItem(id))
            w->move(w->x(), w->y() + delta);
}

void CPasswordProtectionDlg::Refuse(const QString& text) { AfxMessageBox(text, MB_OK | MB_ICONWARNING); }

void CPasswordProtectionDlg::OnOK()
{
    CPasswordPage* current = GetPage(m_nCurTab);
    if (!current)
        return;
    // Every check runs before anything is handed back, so a refused Apply changes nothing.
    for (CPasswordPage* page : {GetPage(0), GetPage(1)}) {
        const PasswordEntry entry = page->GetEntry();
        if (entry == PasswordEntry::Mismatch) {
            SelectTab(page == GetPage(0) ? 0 : 1);
            ShowCurrentPage();
            Refuse(LoadLangString(IDS_PASSWORD_MISMATCH).replace(QLatin1String("%s"), page->GetConfirmLabel()));
            return;
        }
        if (entry == PasswordEntry::TooLong) {
            SelectTab(page == GetPage(0) ? 0 : 1);
            ShowCurrentPage();
            Refuse(LoadLangString(IDS_PASSWORD_TOO_LONG));
            return;
        }
    }
    const bool openSet = m_pOpenPage->GetEntry() == PasswordEntry::Set;
    const bool permSet = m_pPermPage->GetEntry() == PasswordEntry::Set;
    if (!openSet && !permSet) {
        Refuse(LoadLangString(IDS_NO_PASSWORD_GIVEN));
        return;
    }
    const int word = m_pPermPage->GetPermissionWord();
    if (!permSet && !m_pPermPage->RightsUntouched()) {
        SelectTab(1);
        ShowCurrentPage();
        Refuse(LoadLangString(IDS_RIGHTS_NEED_PERMISSION_PASSWORD));
        return;
    }
    const int algorithm = current->GetAlgorithm();
    if (algorithm < 1 || algorithm > 3)
        return; // the combo always holds a choice; never hand back "no algorithm"

    QString open = openSet ? m_pOpenPage->GetPassword() : QString();
    // A file is never written with an empty owner password (it would open without one): without a
    // permission password the open password is also the owner's, and every right stays allowed.
    QString perm = permSet ? m_pPermPage->GetPassword() : open;
    // The open password goes only when the user says so. One nobody here knows stays as it is
    // while only the rights or the metadata choice change; any other change would drop it.
    bool keepOpen = false;
    if (!openSet && (!m_strOpenPassword.isEmpty() || m_bOpenPasswordUnknown)) {
        keepOpen = m_bOpenPasswordUnknown && permSet && perm == m_strPermPassword && algorithm == m_nAlgorithm &&
                   algorithm == 3;
        if (!keepOpen && AfxMessageBox(LoadLangString(IDS_OPEN_PASSWORD_WILL_BE_REMOVED),
                                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
            WipeSecret(open);
            WipeSecret(perm);
            SelectTab(0);
            ShowCurrentPage();
            return;
        }
    }
    // A password is to be written when there is one, or removed when there was one.
    m_bOpenPwdChanged = !keepOpen && (!open.isEmpty() || !m_strOpenPassword.isEmpty()) ? 1 : 0;
    m_bPermPwdChanged = !perm.isEmpty() || !m_strPermPassword.isEmpty() ? 1 : 0;
    m_bKeepOpenPassword = keepOpen ? 1 : 0;
    m_bNoMetadataEncryption = current->GetNoMetadata() ? 1 : 0;
    WipeSecret(m_strOpenPassword);
    WipeSecret(m_strPermPassword);
    m_strOpenPassword = std::move(open);
    m_strPermPassword = std::move(perm);
    m_nPermissions = permSet ? word : -4;
    m_nAlgorithm = algorithm;
    m_nKeyLength = algorithm == 3 ? 32 : 16;
    m_pOpenPage->WipePasswords();
    m_pPermPage->WipePasswords();
    EndDialog(IDOK);
}

void CPasswordProtectionDlg::OnCancel()
{
    if (m_pOpenPage)
        m_pOpenPage->WipePasswords();
    if (m_pPermPage)
        m_pPermPage->WipePasswords();
    CSkinnedDialogFrame::OnCancel();
}

#include "moc_PasswordProtectionDlg.cpp"
