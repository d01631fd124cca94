// The protection dialog's Apply, the pending security it records and the file the next save writes,
// judged by qpdf; the removal of security with and without owner access.
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/document/DocTestSupport.h"

#include "app/Language.h"
#include "app/LanguageTable.h"
#include "document/VorelPDFDoc.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "protect/DocumentPropertiesDlg.h"
#include "protect/PasswordPages.h"
#include "protect/PasswordProtectionDlg.h"
#include "protect/ProtectCommands.h"
#include "resources/ResourceIds.h"
#include "tests/common/BuiltLanguageFiles.h"
#include "ui/controls/ControlClasses.h"
#include "ui/controls/TextStatic.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace doctest;
using vtest::RunTool;

namespace {

// What the user does on the dialog before pressing Apply.
struct Entry {
    // Text for the four password boxes. An empty string clears its box, except that leaveOpenBoxes
    // spares the open pair.
    QString open, openConfirm, perm, permConfirm;
    // Item data of the algorithm list, not a position in it. The tests expect RC4 for 1, 128-bit
    // AES for 2 and 256-bit AES for 3.
    int algorithm = 3;
    PermissionChoices rights;
    // While this is false, `rights` is ignored and the permission page keeps what the dialog put
    // there, so an entry with restricted rights must set it too.
    bool touchRights = false;
    // The page that is current when Apply is pressed; ProtectAndSave also opens the dialog on it.
    int tab = 0;
    bool leaveOpenBoxes = false; // the open page as the dialog filled it
    bool noMetadata = false;     // "Don't encrypt metadata" on the current page
};

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An RC4 copy with both passwords (qpdf writes the weak algorithm only when told it may).
bool EncryptRc4(const QString& in, const QString& out)
{
    return RunTool("qpdf", {"--allow-weak-crypto", "--encrypt", "user", "owner", "128", "--use-aes=n", "--", in, out})
               .exitCode == 0;
}

void SetEdit(CDialog* page, int id, const QString& text)
{
    if (auto* edit = page->GetDlgItemAs<CEdit>(id))
        edit->SetWindowText(text);
}

// Chooses a list item by its data, so the tests do not depend on item texts or their order. A
// number that no item carries leaves the selection as the dialog set it.
void SelectData(CDialog* page, int id, int data)
{
    auto* combo = page->GetDlgItemAs<CComboBox>(id);
    ASSERT_TRUE(combo);
    for (int i = 0; i < combo->GetCount(); ++i)
        if (int(combo->GetItemData(i)) == data)
            combo->SetCurSel(i);
}

// Fixture for the dialog tests: a temporary directory with a two-page plain.pdf, message boxes
// answered with OK and their texts kept, and documents whose password prompts are scripted.
// RunDialog fills the dialog and presses Apply, ProtectAndSave adds the steps that turn the
// dialog's result into a written file, and Encryption asks qpdf what that file allows.
class Protection : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        RegisterSkinnedControlClasses();
        // A skip in SetUp keeps the test body from running, so the tests can call qpdf without
        // checking for it again.
        if (!HaveQpdf())
            GTEST_SKIP() << "qpdf judges the written files";
        plain = dir.filePath("plain.pdf");
        MakePdf(plain, 2);
        SetMessageBoxResponder([this](const QString& text, const QString&, UINT) {
            messages << text;
            return IDOK;
        });
    }
    // The responder holds a pointer to this fixture, so it is taken away before the fixture is
    // destroyed.
    void TearDown() override { SetMessageBoxResponder({}); }

    // Opens a document with scripted answers: `password` for the open prompt, `permPasswords` in
    // order for the permission prompts. Returns null when the document does not open. `made`
    // receives a borrowed pointer to the prompts, for tests that must script them further after
    // opening.
    std::unique_ptr<CVorelPDFDoc> Open(const QString& path, const QString& password = QString(),
                                       const QStringList& permPasswords = {}, ScriptedPrompts** made = nullptr)
    {
        auto doc = std::make_unique<CVorelPDFDoc>();
        auto prompts = std::make_unique<ScriptedPrompts>(record);
        // Taken before the move below. The document owns the prompts from then on, so the caller
        // may use the pointer only while the document keeps them.
        if (made)
            *made = prompts.get();
        // An empty password queues no answer at all, which is different from answering the prompt
        // with an empty string.
        if (!password.isEmpty())
            prompts->openPasswords = {password};
        for (const QString& p : permPasswords)
            prompts->permPasswords.push_back(p);
        // The prompts must be in place before OnOpenDocument, which may already need the open
        // password.
        doc->SetPrompts(std::move(prompts));
        if (!doc->OnOpenDocument(path))
            return nullptr;
        return doc;
    }

    // Runs the dialog over the document, fills it as the user would and presses Apply; a refused
    // Apply leaves the dialog open, which is then cancelled. Returns the dialog's result.
    INT_PTR RunDialog(CPasswordProtectionDlg& dlg, const Entry& e, bool* stayedOpen)
    {
        *stayedOpen = false;
        // Queued before DoModal blocks and run by its event loop, when the dialog is up. The
        // references it captures stay valid because DoModal returns only after the dialog has
        // ended.
        QTimer::singleShot(0, [&] {
            dlg.SelectTab(1);
            CPasswordPage* open = dlg.GetPage(0);
            CPasswordPage* perm = dlg.GetPage(1);
            if (!e.leaveOpenBoxes) {
                SetEdit(open, 1620, e.open);
                SetEdit(open, 1622, e.openConfirm);
            }
            SetEdit(perm, 1625, e.perm);
            SetEdit(perm, 1627, e.permConfirm);
            // Both pages have an algorithm list under the same id. Setting both gives the same
            // choice whichever page is current on Apply.
            SelectData(open, 1624, e.algorithm);
            SelectData(perm, 1624, e.algorithm);
            if (e.touchRights) {
                SelectData(perm, 1630, int(e.rights.print));
                SelectData(perm, 1631, int(e.rights.changes));
                perm->CheckDlgButton(IDC_PERMISSION_COPY, e.rights.copy ? 1 : 0);
                perm->CheckDlgButton(IDC_PERMISSION_ACCESSIBILITY, e.rights.access ? 1 : 0);
            }
            // The page is chosen before the metadata box is set, because the box is set on the
            // current page alone, and Apply is then pressed from that page.
            dlg.SelectTab(e.tab);
            dlg.GetPage(e.tab)->CheckDlgButton(IDC_PASSWORD_PAGE_PLAIN_METADATA, e.noMetadata ? 1 : 0);
            dlg.OnOK();
            // Still visible after OnOK means that Apply was refused. Without the cancel, DoModal
            // would never return and the test would hang.
            if (dlg.isVisible()) {
                *stayedOpen = true;
                dlg.OnCancel();
            }
        });
        return dlg.DoModal();
    }

    // Protects the document as the protect command does and saves it in place.
    bool ProtectAndSave(CVorelPDFDoc* doc, const Entry& e)
    {
        // Works in the command's order: prepare the dialog, show it the engine document, run it,
        // record the result, save. A refused or cancelled dialog returns false before anything is
        // recorded, so the file keeps its bytes.
        CPasswordProtectionDlg dlg(e.tab);
        PrepareProtectionDialog(dlg, doc);
        dlg.SetDocument(doc->GetEngineDocument());
        bool stayed = false;
        if (RunDialog(dlg, e, &stayed) != IDOK)
            return false;
        // This only records the choice as pending security; the file is encrypted when Save writes
        // it.
        StoreProtection(dlg, doc->GetPendingSecurity());
        doc->SetModified(1);
        return doc->Save() == 1;
    }

    static QString Encryption(const QString& path, const QString& password)
    {
        // The password given matters to the answer: qpdf reports whether it was the user's or the
        // owner's, and the tests look for that line to prove which role a password has in the
        // saved file.
        return RunTool("qpdf", {"--show-encryption", "--password=" + password, path}).out;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    TestApp app;
    QTemporaryDir dir;
    QString plain;
    // Texts of the message boxes shown so far. Tests that loop over cases clear it before each
    // one, so that a count of one or none refers to that case.
    QStringList messages;
    // Shared by the prompts of the documents a test opens, so the last failure can still be read
    // when a save has failed or a document is gone.
    std::shared_ptr<ScriptedPrompts::Record> record = std::make_shared<ScriptedPrompts::Record>();
};

TEST_F(Protection, OpenAndPermissionPasswordsWithRestrictedRights)
{
    auto doc = Open(plain);
    ASSERT_TRUE(doc);
    // Open password "a", permission password "b", 256-bit AES. The closing `true` is touchRights,
    // without which the low-resolution choice would never reach the permission page.
    Entry e{"a", "a", "b", "b", 3, {PrintRight::LowResolution, ChangeRight::None, false, false}, true};
    ASSERT_TRUE(ProtectAndSave(doc.get(), e));

    const QString shown = Encryption(plain, "b");
    EXPECT_TRUE(shown.contains("R = 6")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Supplied password is owner password")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("print low resolution: allowed")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("print high resolution: not allowed")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("modify other: not allowed")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("extract for any purpose: not allowed")) << shown.toStdString();
    // qpdf answers 0 when a password other than the supplied one is needed. No password is
    // supplied here, so 0 means that the file does not open freely; 2 would mean that it is not
    // encrypted, and 3 that the empty password opens it.
    EXPECT_EQ(RunTool("qpdf", {"--requires-password", plain}).exitCode, 0);
    EXPECT_EQ(RunTool("qpdf", {"--check", "--password=a", plain}).exitCode, 0);
    EXPECT_EQ(RunTool("qpdf", {"--check", "--password=wrong", plain}).exitCode, 2);
}

TEST_F(Protection, OpenPasswordAloneNeedsItAndKeepsEveryRight)
{
    // The algorithm numbers with the security handler revision that each must produce in the file.
    const struct {
        int algorithm;
        const char* revision;
    } cases[] = {{1, "R = 3"}, {2, "R = 4"}, {3, "R = 6"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        const QString path = dir.filePath(QStringLiteral("alone%1.pdf").arg(c.algorithm));
        MakePdf(path, 1);
        auto doc = Open(path);
        ASSERT_TRUE(doc);
        ASSERT_TRUE(ProtectAndSave(doc.get(), Entry{"open", "open", "", "", c.algorithm}));
        EXPECT_EQ(RunTool("qpdf", {"--requires-password", path}).exitCode, 0);
        const QString shown = Encryption(path, "open");
        EXPECT_TRUE(shown.contains(c.revision)) << shown.toStdString();
        // One search covers the rights qpdf lists, since it prints "not allowed" beside whichever
        // is denied.
        EXPECT_FALSE(shown.contains("not allowed")) << shown.toStdString();
        EXPECT_EQ(RunTool("qpdf", {"--check", "--password=open", path}).exitCode, 0);
    }
}

TEST_F(Protection, PasswordsBeyondAsciiOpenInQpdf)
{
    const QString cyrillic = QString::fromUtf8("пароль");
    // 42 three-byte characters and a one-byte one: exactly 127 bytes.
    const QString longest = QString(42, QChar(0x20AC)) + QLatin1Char('x');
    ASSERT_EQ(longest.toUtf8().size(), 127);
    // The three passwords cover non-Latin letters, the longest length the dialog accepts, and
    // outer spaces, which must reach the file untrimmed.
    for (const QString& password : {cyrillic, longest, QStringLiteral("  spaced  ")}) {
        const QString path = dir.filePath("intl.pdf");
        MakePdf(path, 1);
        auto doc = Open(path);
        ASSERT_TRUE(doc);
        ASSERT_TRUE(ProtectAndSave(doc.get(), Entry{password, password, "", "", 3}));
        EXPECT_EQ(RunTool("qpdf", {"--check", "--password=" + password, path}).exitCode, 0);
        // Passwords differing only in case are different passwords.
        EXPECT_NE(RunTool("qpdf", {"--check", "--password=" + password.toUpper(), path}).exitCode, 0);
    }
}

// Tab goes from a page's password boxes on to Apply and Cancel, not from the tiles straight to the
// buttons: the pages are made after the buttons.
TEST_F(Protection, TabReachesThePasswordBoxesBeforeApplyAndCancel)
{
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        auto doc = Open(plain);
        ASSERT_TRUE(doc);
        CPasswordProtectionDlg dlg(tab);
        dlg.SetDocument(doc->GetEngineDocument());
        std::vector<QWidget*> order;
        QTimer::singleShot(0, [&] {
            // The focus chain is a ring, so the walk ends on coming back to the dialog; the limit
            // of 500 stops it if the ring should not lead back. It is walked while the dialog is
            // shown, with the page under test in front.
            for (QWidget* w = dlg.nextInFocusChain(); w && w != &dlg && order.size() < 500; w = w->nextInFocusChain())
                if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&dlg) && w->isEnabled())
                    order.push_back(w);
            dlg.OnCancel();
        });
        dlg.DoModal();
        // Gives the widget's place in the tab order, or order.size() when it is not there. That is
        // why the checks below compare with the size: box < confirm < apply < cancel < size proves
        // that all four were found as well as ordered.
        const auto at = [&](QWidget* w) { return int(std::find(order.begin(), order.end(), w) - order.begin()); };
        // Buttons and edit boxes are wrappers around a Qt widget, and it is this inner widget that
        // stands in the focus chain. Looking up the wrapper would not find it.
        const auto inner = [](CWnd* w) -> QWidget* {
            if (auto* b = dynamic_cast<CButton*>(w))
                return b->GetQtButton();
            if (auto* e = dynamic_cast<CEdit*>(w))
                return e->GetLineEdit();
            return w;
        };
        CPasswordPage* page = dlg.GetPage(tab);
        const int box = at(inner(page->GetDlgItem(tab == 0 ? 1620 : 1625)));
        const int confirm = at(inner(page->GetDlgItem(tab == 0 ? 1622 : 1627)));
        const int apply = at(inner(dlg.GetDlgItem(IDOK))), cancel = at(inner(dlg.GetDlgItem(IDCANCEL)));
        ASSERT_LT(box, int(order.size()));
        EXPECT_LT(box, confirm);
        EXPECT_LT(confirm, apply);
        EXPECT_LT(apply, cancel);
        EXPECT_LT(cancel, int(order.size()));
    }
}

// Enter in a password box applies the dialog and Escape cancels it, on either page.
TEST_F(Protection, EnterInAPasswordBoxAppliesAndEscapeCancels)
{
    const struct {
        int tab;
        Qt::Key key;
        INT_PTR result;
    } cases[] = {
        {0, Qt::Key_Return, IDOK},
        {0, Qt::Key_Escape, IDCANCEL},
        {1, Qt::Key_Return, IDOK},
        {1, Qt::Key_Escape, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("page %1 key %2").arg(c.tab).arg(c.key).toStdString());
        auto doc = Open(plain);
        ASSERT_TRUE(doc);
        CPasswordProtectionDlg dlg(c.tab);
        dlg.SetDocument(doc->GetEngineDocument());
        // Tells whether the page itself vanished. A password page is a dialog of its own, so a key
        // it handled itself could close the page and leave the surrounding dialog open.
        bool pageHidden = false;
        QTimer::singleShot(0, [&] {
            CPasswordPage* page = dlg.GetPage(c.tab);
            const int box = c.tab == 0 ? 1620 : 1625, confirm = c.tab == 0 ? 1622 : 1627;
            // Both boxes get the same text, so that a press of Enter is not refused for a
            // mismatch.
            SetEdit(page, box, "secret");
            SetEdit(page, confirm, "secret");
            if (auto* edit = dynamic_cast<CEdit*>(page->GetDlgItem(confirm))) {
                edit->GetLineEdit()->setFocus();
                QTest::keyClick(edit->GetLineEdit(), c.key);
            }
            // Read straight after the key press, before the fallback cancel below can change what
            // is visible.
            pageHidden = page->isHidden();
            if (dlg.isVisible())
                dlg.OnCancel(); // the key did nothing to the dialog
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_FALSE(pageHidden);
        // Applied: the typed password is handed back; cancelled: nothing is.
        if (c.result == IDOK) {
            EXPECT_NE(c.tab == 0 ? dlg.m_bOpenPwdChanged : dlg.m_bPermPwdChanged, 0);
            EXPECT_EQ(c.tab == 0 ? dlg.m_strOpenPassword : dlg.m_strPermPassword, QStringLiteral("secret"));
        } else {
            EXPECT_EQ(dlg.m_bOpenPwdChanged, 0);
            EXPECT_EQ(dlg.m_bPermPwdChanged, 0);
        }
    }
}

TEST_F(Protection, RefusedApplyKeepsTheDialogOpenAndHandsBackNothing)
{
    const QString tooLong = QString(64, QChar(0x0416)); // 128 bytes
    const struct {
        const char* what;
        Entry entry;
        const char* message;
    } cases[] = {
        {"mismatched open confirmation", {"a", "b", "", ""}, "Confirm Document Open Password does not match"},
        {"mismatched permission confirmation", {"a", "a", "p", "P"}, "Confirm Permissions Password does not match"},
        {"one box of two filled", {"", "a", "", ""}, "Confirm Document Open Password does not match"},
        {"nothing entered", {"", "", "", ""}, "Please enter a password"},
        {"128-byte password", {tooLong, tooLong, "", ""}, "at most 127 bytes"},
        {"rights without a permission password",
         {"a", "a", "", "", 3, {PrintRight::None, ChangeRight::None, false, false}, true},
         "needs a permission password"},
    };
    // In the second case the confirmation differs only in case, "p" against "P", and must still
    // count as a mismatch. The long password is one byte over the limit: 64 characters of two
    // bytes each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        auto doc = Open(plain);
        ASSERT_TRUE(doc);
        CPasswordProtectionDlg dlg(0);
        dlg.SetDocument(doc->GetEngineDocument());
        bool stayedOpen = false;
        // RunDialog cancels after a refusal, so the result alone would not tell a refused Apply
        // from a plain cancel; stayedOpen does.
        EXPECT_EQ(RunDialog(dlg, c.entry, &stayedOpen), IDCANCEL);
        EXPECT_TRUE(stayedOpen);
        // Exactly one message: Apply stops at the first fault and does not report a list of them.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.message))) << messages[0].toStdString();
        EXPECT_EQ(dlg.m_bOpenPwdChanged, 0);
        EXPECT_EQ(dlg.m_bPermPwdChanged, 0);
        EXPECT_TRUE(dlg.m_strOpenPassword.isEmpty());
        // StoreProtection is not called in this test, so this shows that the dialog on its own
        // leaves the document's pending security alone.
        EXPECT_EQ(doc->GetPendingSecurity()->Action, int(CPendingSecurity::ActionNone));
    }
}

TEST_F(Protection, UntouchedRightsKeepTheFilesPermissionWord)
{
    const QString restricted = dir.filePath("restricted.pdf");
    // The user password is empty: the file opens without one, and only the owner password lifts
    // its limits.
    ASSERT_TRUE(EncryptPdf(plain, restricted, "", "owner", 256, {"--print=low", "--modify=annotate"}));
    auto doc = Open(restricted, "owner");
    ASSERT_TRUE(doc);
    // Taken before the save, which replaces the file and its permission word.
    const int before = doc->GetEngineDocument()->GetPermissions();
    // Only the open password is new; the permission page shows the owner password and the file's rights.
    ASSERT_TRUE(ProtectAndSave(doc.get(), Entry{"new", "new", "owner", "owner", 3}));
    // qpdf prints P as a signed decimal, the same form as the int read above. The comparison
    // therefore covers the whole word, including bits that no choice in the dialog stands for.
    const QString shown = Encryption(restricted, "owner");
    EXPECT_TRUE(shown.contains(QStringLiteral("P = %1").arg(before))) << shown.toStdString();
    EXPECT_TRUE(shown.contains("print high resolution: not allowed")) << shown.toStdString();
    EXPECT_EQ(RunTool("qpdf", {"--requires-password", restricted}).exitCode, 0);
}

// A file with both passwords, opened with the owner password, gets new rights: the open password
// stays, whether the format gives it back (RC4, 128-bit AES) or keeps it unknown (256-bit AES).
TEST_F(Protection, ChangingRightsOfAFileOpenedWithTheOwnerPasswordKeepsTheOpenPassword)
{
    // Here `bits` chooses the tool call as well: 0 goes to EncryptRc4, the other values to
    // EncryptPdf with that key length.
    const struct {
        int bits;
        QStringList extra;
        const char* revision;
    } cases[] = {
        {0, {}, "R = 3"},
        {128, {"--use-aes=y"}, "R = 4"},
        {256, {}, "R = 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        const QString path = dir.filePath("both.pdf");
        QFile::remove(path);
        vtest::PdfFixtureStyle style;
        style.pageText = true;
        vtest::WritePagesPdf(dir.filePath("text.pdf"), {QSize(300, 300), QSize(300, 300)}, style);
        ASSERT_TRUE(c.bits ? EncryptPdf(dir.filePath("text.pdf"), path, "user", "owner", c.bits, c.extra)
                           : EncryptRc4(dir.filePath("text.pdf"), path));
        auto doc = Open(path, "owner");
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->HasOwnerAccess(), 1);
        messages.clear();
        // The open page is left as the dialog filled it and the owner password is entered
        // unchanged, so the rights are the only change asked for. Printing is denied while copying
        // and access stay allowed, which the qpdf output below must show.
        Entry e{"", "", "owner", "owner", 0, {PrintRight::None, ChangeRight::None, true, true}, true, 1, true};
        ASSERT_TRUE(ProtectAndSave(doc.get(), e));
        EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
        EXPECT_EQ(RunTool("qpdf", {"--requires-password", path}).exitCode, 0) << "the open password is still needed";
        EXPECT_NE(RunTool("qpdf", {"--check", "--password=", path}).exitCode, 0);
        // Asked with the open password, to prove that "user" still works and still has the user's
        // role, not merely that some password is needed.
        const QString shown = Encryption(path, "user");
        EXPECT_TRUE(shown.contains("Supplied password is user password")) << shown.toStdString();
        EXPECT_TRUE(shown.contains("print low resolution: not allowed")) << shown.toStdString();
        EXPECT_TRUE(shown.contains("extract for any purpose: allowed")) << shown.toStdString();
        EXPECT_EQ(RunTool("qpdf", {"--check", "--password=owner", path}).exitCode, 0);
        EXPECT_TRUE(RunTool("pdftotext", {"-upw", "user", path, "-"}).out.contains("Page 2"));
        // The document goes on with its owner access and saves again.
        EXPECT_EQ(doc->HasOwnerAccess(), 1);
        // A second save without the dialog: the open password must survive this one too, although
        // nobody has typed it since the file was opened.
        doc->SetModified(1);
        ASSERT_EQ(doc->Save(), 1);
        EXPECT_EQ(RunTool("qpdf", {"--requires-password", path}).exitCode, 0);
    }
}

// Clearing a known open password, or any change other than the rights under an unknown one,
// asks first: No keeps the dialog open and the file as it was; Yes writes the file without it.
TEST_F(Protection, ARemovedOpenPasswordIsAskedFor)
{
    const QString rc4 = dir.filePath("rc4.pdf");
    ASSERT_TRUE(EncryptRc4(plain, rc4));
    const QString aes = dir.filePath("aes.pdf");
    ASSERT_TRUE(EncryptPdf(plain, aes, "user", "owner", 256));
    // With RC4 the owner password recovers the open password, so its box comes filled and the
    // first case has to empty it. With 256-bit AES it cannot be recovered, so the other two cases
    // leave the open page alone and change something that cannot be done while keeping it.
    const struct {
        const char* what;
        QString source;
        Entry entry;
    } cases[] = {
        {"the open password the file gave back, cleared", rc4, {"", "", "owner", "owner", 1, {}, false, 0}},
        {"unknown open password, new permission password", aes, {"", "", "other", "other", 3, {}, false, 1, true}},
        {"unknown open password, another algorithm", aes, {"", "", "owner", "owner", 2, {}, false, 1, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("asked.pdf");
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(c.source, path));
        // Hashed before either answer, for the check that No leaves the file byte for byte as it
        // was.
        const QByteArray sha = FileSha(path);
        // No must come first: it leaves the file as it was, so the Yes round starts from the same
        // protected file. The other way round, the second round would find the open password
        // already gone.
        for (int answer : {IDNO, IDYES}) {
            auto doc = Open(path, "owner");
            ASSERT_TRUE(doc);
            messages.clear();
            // Replaces the fixture's OK, because this question is answered with Yes or No.
            SetMessageBoxResponder([&](const QString& text, const QString&, UINT) {
                messages << text;
                return answer;
            });
            const bool saved = ProtectAndSave(doc.get(), c.entry);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains("removes the password that opens")) << messages[0].toStdString();
            if (answer == IDNO) {
                EXPECT_FALSE(saved);
                EXPECT_EQ(FileSha(path), sha);
            } else {
                EXPECT_TRUE(saved);
                // qpdf answers 3 when the file is encrypted but the supplied password, here the
                // empty one, opens it. The permission password therefore still protects the
                // rights; only the open password is gone.
                EXPECT_EQ(RunTool("qpdf", {"--requires-password", path}).exitCode, 3) << "opens without a password";
            }
        }
    }
}

// "Don't encrypt metadata": the saved file's metadata stream can be read without any password,
// everything else needs one.
TEST_F(Protection, DontEncryptMetadataLeavesOnlyTheMetadataReadable)
{
    const QString source = dir.filePath("meta.pdf");
    const QByteArray xmp =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Quarterly Plan Ledger</dc:title>"
        "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    // Neither this stream nor the metadata has a filter in the source file, so their words stand
    // there as plain bytes that a search can find.
    const QByteArray content = "BT /F1 24 Tf 20 200 Td (Body words kept private) Tj ET";
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        vtest::RawPdf({"<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R "
                       "/Resources << /Font << /F1 5 0 R >> >> >>",
                       "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
                       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                       "<< /Type /Metadata /Subtype /XML /Length " + QByteArray::number(xmp.size()) + " >>\nstream\n" +
                           xmp + "\nendstream"}));
    f.close();
    // RC4 gives revision 4 here, not the 3 it gives elsewhere: the entry that leaves metadata
    // unencrypted has a meaning only from revision 4 on.
    const struct {
        int algorithm;
        const char* revision;
    } cases[] = {{1, "R = 4"}, {2, "R = 4"}, {3, "R = 6"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        const QString path = dir.filePath(QStringLiteral("meta%1.pdf").arg(c.algorithm));
        ASSERT_TRUE(QFile::copy(source, path));
        auto doc = Open(path);
        ASSERT_TRUE(doc);
        Entry e{"open", "open", "owner", "owner", c.algorithm};
        e.noMetadata = true;
        ASSERT_TRUE(ProtectAndSave(doc.get(), e));
        const QString shown = Encryption(path, "open");
        EXPECT_TRUE(shown.contains(c.revision)) << shown.toStdString();
        EXPECT_EQ(RunTool("qpdf", {"--requires-password", path}).exitCode, 0);
        EXPECT_EQ(RunTool("qpdf", {"--check", "--password=open", path}).exitCode, 0);
        // qpdf reads the choice in the encryption dictionary; the metadata lies in the file as
        // plain text, the page's text does not.
        const QString json = RunTool("qpdf", {"--json", "--json-key=qpdf", "--password=open", path}).out;
        EXPECT_TRUE(json.contains("\"/EncryptMetadata\": false")) << json.left(2000).toStdString();
        // Searched as raw bytes, without any PDF reader, so what is found here is what anyone can
        // read in the file.
        const QByteArray raw = FileBytes(path);
        EXPECT_TRUE(raw.contains("Quarterly Plan Ledger")) << "the metadata is readable without a password";
        EXPECT_FALSE(raw.contains("Body words kept private"));
        EXPECT_TRUE(RunTool("pdftotext", {"-upw", "open", path, "-"}).out.contains("Body words kept private"));
        EXPECT_NE(RunTool("pdftotext", {path, "-"}).exitCode, 0);
        // The document reads its own choice back, and the dialog shows it next time.
        EXPECT_EQ(doc->GetEngineDocument()->IsMetadataEncrypted(), 0);
        // A fresh dialog that is never run: SetDocument alone must take the choice over from the
        // saved document.
        CPasswordProtectionDlg again(0);
        again.SetDocument(doc->GetEngineDocument());
        EXPECT_EQ(again.m_bNoMetadataEncryption, 1);
    }
    // Left unchecked, the metadata is encrypted with the rest.
    const QString path = dir.filePath("metaall.pdf");
    // The same source with the box unticked. The title must now be missing from the raw bytes,
    // which shows that it was the choice, and not the way files are saved, that kept it readable
    // above.
    ASSERT_TRUE(QFile::copy(source, path));
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(ProtectAndSave(doc.get(), Entry{"open", "open", "owner", "owner", 3}));
    EXPECT_FALSE(FileBytes(path).contains("Quarterly Plan Ledger"));
    EXPECT_FALSE(RunTool("qpdf", {"--json", "--json-key=qpdf", "--password=open", path})
                     .out.contains("\"/EncryptMetadata\": false"));
    EXPECT_EQ(doc->GetEngineDocument()->IsMetadataEncrypted(), 1);
}

TEST_F(Protection, RemovingSecurityNeedsOwnerAccess)
{
    const QString locked = dir.filePath("locked.pdf");
    ASSERT_TRUE(EncryptPdf(plain, locked, "a", "b", 256));

    // Opened with the open password, the permission password refused: told, nothing recorded, file untouched.
    const QByteArray sha = FileSha(locked);
    // "a" answers the open prompt and "wrong" the permission prompt that the removal brings up.
    auto user = Open(locked, "a", {"wrong"});
    ASSERT_TRUE(user);
    EXPECT_FALSE(RecordSecurityRemoval(user.get()));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("This document is protected")) << messages[0].toStdString();
    EXPECT_EQ(user->GetPendingSecurity()->Action, int(CPendingSecurity::ActionNone));
    EXPECT_EQ(user->IsModified(), 0);
    // Closes the document before the file is hashed and opened a second time.
    user.reset();
    EXPECT_EQ(FileSha(locked), sha);

    // Given the permission password when asked: the save writes an unencrypted file.
    auto granted = Open(locked, "a", {"b"});
    ASSERT_TRUE(granted);
    // Only records the removal, as StoreProtection does for a new protection; the file stays
    // encrypted until the save below.
    ASSERT_TRUE(RecordSecurityRemoval(granted.get()));
    EXPECT_EQ(granted->GetOwnerPassword(), QStringLiteral("b"));
    ASSERT_EQ(granted->Save(), 1);
    // 2 is qpdf's answer for a file that is not encrypted.
    EXPECT_EQ(RunTool("qpdf", {"--is-encrypted", locked}).exitCode, 2);
    EXPECT_TRUE(QpdfCheckOk(locked));
}

} // namespace

namespace {

// A one-page Letter file with these document information entries, written by hand (without a
// cross-reference table: qpdf rebuilds it).
QString WriteLetterWithInfo(const QString& path, const QByteArray& info)
{
    // `info` is pasted as it stands into object 4, so it must be valid dictionary entries with
    // balanced brackets. Size 5 counts objects 0 to 4. Callers take an empty result as a failed
    // write.
    return vtest::WriteTestFile(path, "%PDF-1.6\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                      "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                                      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >> endobj\n"
                                      "4 0 obj << " +
                                          info + " >> endobj\ntrailer << /Root 1 0 R /Info 4 0 R /Size 5 >>\n%%EOF\n");
}

TEST_F(Protection, SavesKeepTheCreationDateAndStampTheModificationDateTheDialogShows)
{
    const QString raw = WriteLetterWithInfo(
        dir.filePath("dated-raw.pdf"), "/CreationDate (D:20200102030405+01'00') /ModDate (D:20200102030405+01'00')");
    ASSERT_FALSE(raw.isEmpty());
    // Plain, and protected with each algorithm (the dates are then written enciphered).
    const struct {
        const char* what;
        int algorithm; // 0: no protection
    } cases[] = {{"plain", 0}, {"RC4", 1}, {"AES-128", 2}, {"AES-256", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("dated%1.pdf").arg(c.algorithm));
        // Only 2 is an error. qpdf may end with 3, its code for warnings, because it has to
        // rebuild the missing cross-reference table.
        ASSERT_NE(RunTool("qpdf", {raw, path}).exitCode, 2);
        {
            // The inner scope closes the document, so the tools and the second opening below see
            // the finished file.
            auto doc = Open(path);
            ASSERT_TRUE(doc);
            if (c.algorithm) {
                ASSERT_TRUE(ProtectAndSave(doc.get(), Entry{"open", "open", "", "", c.algorithm}));
            } else {
                doc->SetModified(1);
                ASSERT_EQ(doc->Save(), 1);
            }
        }
        // Run with and without the password and joined, so the same checks serve the protected
        // files and the plain one.
        const QString info =
            RunTool("pdfinfo", {"-isodates", "-upw", "open", path}).out + RunTool("pdfinfo", {"-isodates", path}).out;
        EXPECT_TRUE(info.contains(QRegularExpression("CreationDate:\\s+2020-01-02T03:04:05\\+01")))
            << info.toStdString();
        const QRegularExpressionMatch mod =
            QRegularExpression("ModDate:\\s+(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)").match(info);
        ASSERT_TRUE(mod.hasMatch()) << info.toStdString();
        const QDateTime stamped = QDateTime::fromString(mod.captured(1), Qt::ISODate);
        // The source carries a date in 2020, so a stamp that was merely copied fails. The day of
        // slack allows for a run across midnight.
        EXPECT_GE(stamped.date(), QDate::currentDate().addDays(-1)) << mod.captured(1).toStdString();

        // Opened again, the properties show both.
        auto reopened = Open(path, c.algorithm ? "open" : QString());
        ASSERT_TRUE(reopened);
        CDocumentPropertiesDlg dlg;
        // Set before Create, which fills the pages from the document.
        dlg.m_pDocServices = reopened.get();
        ASSERT_TRUE(dlg.Create());
        // ... as the interface language writes dates, not as the file stores them.
        const QString created = dlg.GetInfoPage()->GetDlgItemText(IDC_DOC_INFO_CREATED);
        const QString modified = dlg.GetInfoPage()->GetDlgItemText(IDC_DOC_INFO_MODIFIED);
        // The expected text is built with the same locale the dialog uses, so the test does not
        // depend on how one language writes dates.
        const QLocale locale = GetInterfaceLocale();
        EXPECT_TRUE(created.contains(locale.toString(QDate(2020, 1, 2), QLocale::LongFormat))) << created.toStdString();
        EXPECT_FALSE(created.contains("D:")) << created.toStdString();
        EXPECT_TRUE(modified.contains(locale.toString(stamped.date(), QLocale::LongFormat))) << modified.toStdString();
    }
}

TEST_F(Protection, PropertiesShowDescriptionAndWhatTheRightsAllow)
{
    // A Letter page and keywords in the document information, written by hand; qpdf rebuilds the xref.
    const QString raw = WriteLetterWithInfo(dir.filePath("letter-raw.pdf"), "/Title (Letter) /Keywords (alpha, beta)");
    ASSERT_FALSE(raw.isEmpty());
    const QString letter = dir.filePath("letter.pdf");
    ASSERT_NE(RunTool("qpdf", {raw, letter}).exitCode, 2);
    const QString locked = dir.filePath("letter-locked.pdf");
    ASSERT_TRUE(
        EncryptPdf(letter, locked, "a", "o", 256,
                   {"--print=low", "--modify=none", "--extract=n", "--annotate=n", "--form=n", "--assemble=n"}));
    auto doc = Open(locked, "a");
    ASSERT_TRUE(doc);
    // 0xF3C masks the eight permission bits. What remains, 0x204, is low-resolution printing (0x4)
    // plus screen-reader access (0x200), which is why just those two rows read "Allowed" below.
    ASSERT_EQ(std::uint32_t(doc->GetEngineDocument()->GetPermissions()) & 0xF3C, 0x204u);

    CDocumentPropertiesDlg dlg;
    dlg.m_pDocServices = doc.get();
    // Opens on the security page, so the description page must exist but be hidden; its texts are
    // read below all the same.
    dlg.m_nInitialTab = 1;
    ASSERT_TRUE(dlg.Create());
    CDocSecurityDlg* security = dlg.GetSecurityPage();
    ASSERT_TRUE(security && security->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.GetInfoPage()->isVisibleTo(&dlg));
    EXPECT_EQ(security->GetDlgItemText(IDC_DOC_SECURITY_PRINTING), "Allowed");
    EXPECT_EQ(security->GetDlgItemText(IDC_DOC_SECURITY_ACCESSIBILITY), "Allowed");
    for (int row : {IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL, IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL_SECOND,
                    IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL_THIRD, IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL_FOURTH,
                    IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL_FIFTH, IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL_SIXTH,
                    IDC_DOC_SECURITY_PAGE_ALLOWED_LABEL_SEVENTH})
        EXPECT_EQ(security->GetDlgItemText(row), "Not Allowed") << row;
    auto* method = security->GetDlgItemAs<CComboBox>(IDC_DOC_SECURITY_METHOD);
    ASSERT_TRUE(method);
    EXPECT_EQ(method->GetLBText(method->GetCurSel()), "Password Protection");
    EXPECT_FALSE(method->isEnabled()); // opened without the permission password
    EXPECT_FALSE(security->GetDlgItem(IDC_DOC_SECURITY_CHANGE)->isEnabled());

    CDocInfoDlg* info = dlg.GetInfoPage();
    EXPECT_EQ(info->GetDlgItemText(IDC_DOC_INFO_KEYWORDS), QString::fromUtf8("alpha, beta"));
    // The page is 612 by 792 points at 72 to the inch: 612 / 72 = 8.5 and 792 / 72 = 11.
    EXPECT_EQ(info->GetDlgItemText(IDC_DOC_INFO_PAGE_SIZE), "8.50 * 11.00 Inches");
    {
        // The size in the interface language's numbers: a decimal comma in German.
        vtest::BuiltLanguageFiles languages;
        // The language is a global setting, so the German dialog is made after this and kept
        // inside the block. The first dialog was created before it and keeps its texts.
        ASSERT_TRUE(LoadLanguage(15));
        CDocumentPropertiesDlg german;
        german.m_pDocServices = doc.get();
        ASSERT_TRUE(german.Create());
        EXPECT_EQ(german.GetInfoPage()->GetDlgItemText(IDC_DOC_INFO_PAGE_SIZE), QString::fromUtf8("8,50 * 11,00 Zoll"));
    }
    EXPECT_EQ(info->GetDlgItemText(IDC_DOC_INFO_PAGE_COUNT), "1");
    // A pattern and not a fixed number, because the header written by hand says 1.6 and encrypting
    // with 256 bits may raise it.
    EXPECT_TRUE(QRegularExpression("^[12]\\.[0-9]$").match(info->GetDlgItemText(IDC_DOC_INFO_PDF_VERSION)).hasMatch())
        << info->GetDlgItemText(IDC_DOC_INFO_PDF_VERSION).toStdString();

    // With owner access the security method can be changed.
    auto owner = Open(locked, "o");
    ASSERT_TRUE(owner);
    CDocumentPropertiesDlg ownerDlg;
    ownerDlg.m_pDocServices = owner.get();
    ASSERT_TRUE(ownerDlg.Create());
    EXPECT_TRUE(ownerDlg.GetSecurityPage()->GetDlgItem(IDC_DOC_SECURITY_CHANGE)->isEnabled());
}

} // namespace

namespace {

// Every page of a file drawn by mutool at a low resolution, as raw pixels; empty when it cannot draw.
QByteArray RenderedPages(const QString& path, const QString& password, const QString& folder)
{
    // mutool puts the page number in place of %d and writes one file per page into `folder`.
    const QString pattern = folder + "/page%d.ppm";
    QStringList args{"draw", "-q", "-r", "36", "-F", "ppm", "-o", pattern};
    if (!password.isEmpty())
        args << "-p" << password;
    if (RunTool("mutool", args << path).exitCode != 0)
        return {};
    QByteArray all;
    QDir dir(folder);
    // Sorting is by name, so page10 comes before page2. That does no harm, because the results are
    // only compared with others gathered in the same order.
    for (const QString& name : dir.entryList({"page*.ppm"}, QDir::Files, QDir::Name)) {
        all += FileBytes(dir.filePath(name));
        // Removed at once, so that the next call with the same folder cannot pick up pages of an
        // earlier document.
        dir.remove(name);
    }
    return all;
}

// The text of the whole file as pdftotext prints it. An empty string can mean a file without text
// as well as a failed run.
QString TextOf(const QString& path, const QString& password)
{
    QStringList args;
    if (!password.isEmpty())
        args << "-upw" << password;
    return RunTool("pdftotext", args << path << "-").out;
}

} // namespace

namespace {

// The real files the protection is proved on: one file per producer, and every file with fields or
// object streams.
std::vector<std::string> ProtectedRealFiles()
{
    std::vector<std::string> names;
    QSet<QString> producersSeen;
    for (const vtest::RealFile& real : vtest::RealCorpus()) {
        // A file is passed over only when its producer has been seen and it has neither feature. A
        // producer's second file is thus dropped if it is ordinary, but kept if it has form fields
        // or object streams.
        if (producersSeen.contains(real.producer) && !real.Has("form-fields") && !real.Has("object-streams"))
            continue;
        producersSeen.insert(real.producer);
        names.push_back(real.name.toStdString());
    }
    return names;
}

// Protection is already a GoogleTest fixture, so only the parameter interface is added; the
// parameter is the corpus name of a file.
class ProtectionOfRealFiles : public Protection, public ::testing::WithParamInterface<std::string> {};

} // namespace

// Real files from several producers (one test per file): protected with the metadata left
// readable, then given new rights under the owner password alone. Each time the file needs its open
// password, passes qpdf's check wherever the original does, and every page draws and reads as the
// original.
TEST_P(ProtectionOfRealFiles, KeepEveryPageUnderNewProtectionAndNewRights)
{
    const vtest::RealFile real = vtest::RealCorpusFile(QString::fromStdString(GetParam()));
    ASSERT_FALSE(real.path.isEmpty());
    const QString work = dir.filePath(QStringLiteral("real"));
    QDir().mkpath(work);
    const QString path = work + "/file.pdf";
    ASSERT_TRUE(QFile::copy(real.path, path));
    // Some real files do not pass qpdf's check to begin with. The protected copy is held to that
    // check only where this one gives 0.
    const int checkBefore = RunTool("qpdf", {"--check", real.path}).exitCode;
    const QByteArray pixels = RenderedPages(real.path, {}, work);
    const QString text = TextOf(real.path, {});
    ASSERT_FALSE(pixels.isEmpty());

    ScriptedPrompts* prompts = nullptr;
    auto doc = Open(path, {}, {}, &prompts);
    ASSERT_TRUE(doc);
    // A file the engine cannot write even without protection is no proof of protection.
    doc->SetModified(1);
    // SaveAs takes its target from the prompts, so it is scripted before the call.
    prompts->saveTargets = {work + "/plain-copy.pdf"};
    if (doc->SaveAs() != 1)
        GTEST_SKIP() << "not written by the engine even unprotected"; // counted by MostRealFilesAreProved
    // The prompts go with the document, so the pointer must not be used after this.
    doc.reset();
    // Starts again from an untouched copy, since the trial save may have changed what the document
    // was working on. QFile::copy does not overwrite, hence the removal.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(real.path, path));
    doc = Open(path);
    ASSERT_TRUE(doc);
    Entry e{"u", "u", "o", "o", 3, {PrintRight::LowResolution, ChangeRight::None, false, true}, true, 1};
    e.noMetadata = true;
    ASSERT_TRUE(ProtectAndSave(doc.get(), e)) << record->lastFailure.toStdString();
    doc.reset();
    EXPECT_EQ(RunTool("qpdf", {"--requires-password", path}).exitCode, 0);
    if (checkBefore == 0) {
        EXPECT_EQ(RunTool("qpdf", {"--check", "--password=u", path}).exitCode, 0);
    }
    // Compared byte for byte with the drawing of the corpus file, so a single changed pixel on any
    // page fails.
    EXPECT_EQ(RenderedPages(path, "u", work), pixels);
    EXPECT_EQ(TextOf(path, "u"), text);

    // New rights under the owner password: the open password nobody typed stays.
    auto owner = Open(path, "o");
    ASSERT_TRUE(owner);
    // The open boxes are left alone and the owner password is repeated. Printing goes from low to
    // high resolution, so the qpdf output below can tell the new rights from the first ones.
    Entry rights{"", "", "o", "o", 0, {PrintRight::HighResolution, ChangeRight::None, true, true}, true, 1, true};
    ASSERT_TRUE(ProtectAndSave(owner.get(), rights)) << record->lastFailure.toStdString();
    owner.reset();
    EXPECT_EQ(RunTool("qpdf", {"--requires-password", path}).exitCode, 0);
    const QString shown = Encryption(path, "u");
    EXPECT_TRUE(shown.contains("print high resolution: allowed")) << shown.toStdString();
    if (checkBefore == 0) {
        EXPECT_EQ(RunTool("qpdf", {"--check", "--password=u", path}).exitCode, 0);
    }
    EXPECT_EQ(RenderedPages(path, "u", work), pixels);
    EXPECT_EQ(TextOf(path, "u"), text);
}

// Without a corpus the list of names is empty, and GoogleTest would report a parameterized suite
// with no tests as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ProtectionOfRealFiles);
// The list is made while tests are being registered, before any fixture exists, so
// ProtectedRealFiles cannot rely on anything done in SetUp.
INSTANTIATE_TEST_SUITE_P(Real, ProtectionOfRealFiles, ::testing::ValuesIn(ProtectedRealFiles()),
                         vtest::RealCorpusParamName());

// The files the sweep above proves the protection on are those the engine writes even unprotected:
// enough of them to prove something.
TEST_F(Protection, MostRealFilesAreProved)
{
    // A skipped test does not fail a run, so the sweep could skip file after file unnoticed.
    // Repeating its unprotected save here and counting the successes sets a lower limit; the names
    // that failed go into the message.
    QStringList unwritable;
    int written = 0;
    for (const std::string& name : ProtectedRealFiles()) {
        const vtest::RealFile real = vtest::RealCorpusFile(QString::fromStdString(name));
        const QString work = dir.filePath(QStringLiteral("unprotected"));
        QDir().mkpath(work);
        const QString path = work + "/file.pdf";
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(real.path, path));
        ScriptedPrompts* prompts = nullptr;
        auto doc = Open(path, {}, {}, &prompts);
        ASSERT_TRUE(doc) << name;
        doc->SetModified(1);
        prompts->saveTargets = {work + "/plain-copy.pdf"};
        if (doc->SaveAs() == 1)
            ++written;
        else
            unwritable << real.name;
    }
    EXPECT_GE(written, 5) << "not written by the engine at all: " << unwritable.join(", ").toStdString();
}

// Both tab titles show whole and the note's last line stays above the buttons, in English and in
// every language the menu offers.
TEST_F(Protection, TabTitlesAndTheNoteShowWholeInEveryLanguage)
{
    SetLanguageBaseDir(vtest::BuildDir() + "/bin");
    // Set before the dialogs are made, so that each is translated as it is initialised.
    SetDialogInitHook([](CDialog* dialog, UINT id) { TranslateDialog("VorelPDF", dialog, id); });
    // The hook, the loaded language and its directory are global. Undoing them in a destructor
    // also covers the early return of a failed assertion, so later tests do not run in a foreign
    // language.
    struct Restore {
        ~Restore()
        {
            SetDialogInitHook({});
            FreeLanguageXml();
            SetLanguageBaseDir(QString());
        }
    } restore;
    auto doc = Open(plain);
    ASSERT_TRUE(doc);
    const int languages[] = {10, 13, 15, 17, 28, 23, 6, 7, 32, 30, 26};
    for (int language : languages) {
        ASSERT_TRUE(LoadLanguage(language)) << language;
        SCOPED_TRACE(LookupLanguageFileName(language).toStdString());
        CPasswordProtectionDlg dlg(0);
        dlg.SetDocument(doc->GetEngineDocument());
        QTimer::singleShot(0, [&] {
            for (int tab : {0, 1}) {
                auto* tile = dynamic_cast<CBrxEdtTextStatic*>(dlg.GetTabTile(tab));
                ASSERT_TRUE(tile);
                EXPECT_TRUE(tile->TitleFits()) << "tab " << tab;
            }
            CWnd* note = dlg.GetNote();
            CWnd* apply = dlg.GetDlgItem(IDOK);
            ASSERT_TRUE(note && apply);
            const QString text = note->GetWindowText();
            EXPECT_TRUE(text.contains('\n')) << "the note is translated whole";
            // Lays the text out in the note's real width with practically unlimited height; the
            // height of the result is what the wrapped text needs, and it must not exceed the
            // height the note has.
            const QRect needed =
                QFontMetrics(note->font()).boundingRect(QRect(0, 0, note->width(), 100000), Qt::TextWordWrap, text);
            EXPECT_LE(needed.height(), note->height()) << text.toStdString();
            EXPECT_LE(note->geometry().bottom(), apply->geometry().top()) << "the note runs under the buttons";
            EXPECT_LE(apply->geometry().bottom(), dlg.height());
            // Apply shows whether it can be pressed: lilac, or light grey while disabled.
            if (language == 10) {
                // Takes a new picture of the button on each call, so it sees the state after
                // EnableWindow. The sample lies in the middle column two rows down, near the upper
                // edge and away from the label.
                const auto fill = [apply] { return QColor(apply->grab().toImage().pixel(apply->width() / 2, 2)); };
                EXPECT_EQ(fill(), QColor(192, 143, 255));
                apply->EnableWindow(FALSE);
                EXPECT_EQ(fill(), QColor(231, 231, 231));
                apply->EnableWindow(TRUE);
            }
            dlg.OnCancel();
        });
        dlg.DoModal();
    }
}
