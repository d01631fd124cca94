// Links: the policy that decides what a link may open (web addresses and files, as tables), and
// the link handler on a real document: following each kind of link a document may bring, and
// editing a link without changes leaving it byte for byte as it was; a page-view link made with
// the link tool whose destination prompt is cancelled.

#include "AnnotTestSupport.h"

#include "annot/link/AnnotLinkHandler.h"
#include "annot/link/LinkActivation.h"
#include "annot/link/LinkPolicy.h"
#include "annot/link/LinkSettings.h"
#include "annot/link/RectLinkTool.h"
#include "app/UndoManager.h"
#include "docview/SetDestinationDlg.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/ExternalOpener.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ControlClasses.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>

using namespace annottest;

namespace {

// ---- the policy ----

struct WebCase {
    const char* name;
    QByteArray bytes;
    WebAddressVerdict::Kind kind;
    const char* shownOrReason; // the prompt's text, or a part of the refusal
};

TEST(LinkPolicy, WebAddressesAreOpenedOnlyWhenTheyAreWellFormedHttpOrHttps)
{
    const QByteArray longOne = "https://example.org/" + QByteArray(kMaxWebAddressBytes, 'a');
    const WebCase cases[] = {
        {"plain https", "https://example.org", WebAddressVerdict::Open, "https://example.org"},
        {"scheme in capitals", "HTTP://example.org/a", WebAddressVerdict::Open, "http://example.org/a"},
        {"letters beyond ASCII in the path stay as written", QString::fromUtf8("https://example.org/ä").toUtf8(),
         WebAddressVerdict::Open, "https://example.org/ä"},
        {"a look-alike host is shown in ASCII", QString::fromUtf8("https://ex\u0430mple.org/").toUtf8(),
         WebAddressVerdict::Open, "https://xn--exmple-4nf.org/"},
        {"a user name before the host is shown", "https://example.org@evil.example/", WebAddressVerdict::Open,
         "https://example.org@evil.example/"},
        {"file", "file:///etc/passwd", WebAddressVerdict::Refused, "\"file:\""},
        {"javascript", "javascript:alert(1)", WebAddressVerdict::Refused, "\"javascript:\""},
        {"smb", "smb://h/x", WebAddressVerdict::Refused, "\"smb:\""},
        {"data", "data:text/html,<b>x</b>", WebAddressVerdict::Refused, "\"data:\""},
        {"a scheme the desktop may run", "ms-settings:x", WebAddressVerdict::Refused, "\"ms-settings:\""},
        {"no scheme", "example.org", WebAddressVerdict::Refused, "no scheme"},
        {"a Windows path", "C:\\Windows\\calc.exe", WebAddressVerdict::Refused, "\"c:\""},
        {"no host", "https:///path", WebAddressVerdict::Refused, "no host"},
        {"no slashes", "https:example.org", WebAddressVerdict::Refused, "not well formed"},
        {"a space", "https://exa mple.org", WebAddressVerdict::Refused, "not well formed"},
        {"newline", "https://exa\nmple.org", WebAddressVerdict::Refused, "control characters"},
        {"NUL", QByteArray("https://example.org/\0x", 22), WebAddressVerdict::Refused, "control characters"},
        {"not UTF-8", "https://example.org/\xff\xfe", WebAddressVerdict::Refused, "not valid text"},
        {"too long", longOne, WebAddressVerdict::Refused, "2,048"},
        {"mailto does nothing", "mailto:someone@example.org", WebAddressVerdict::Ignored, ""},
        {"MAILTO does nothing", "MAILTO:someone@example.org", WebAddressVerdict::Ignored, ""},
        {"empty", "", WebAddressVerdict::Empty, ""},
    };
    for (const WebCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WebAddressVerdict v = JudgeWebAddress(c.bytes);
        EXPECT_EQ(v.kind, c.kind);
        if (c.kind == WebAddressVerdict::Open) {
            EXPECT_EQ(v.shown, QString::fromUtf8(c.shownOrReason));
            EXPECT_TRUE(v.url.isValid());
            EXPECT_TRUE(v.url.scheme() == "http" || v.url.scheme() == "https");
        } else if (c.kind == WebAddressVerdict::Refused) {
            EXPECT_TRUE(v.reason.contains(QString::fromUtf8(c.shownOrReason))) << v.reason.toStdString();
        }
    }
}

class LaunchFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Write("real.pdf", "%PDF-1.4\n%%EOF\n");
        Write("notes.txt", "text");
        Write("fake.pdf", "not a pdf");
        Write("script.sh", "#!/bin/sh\necho hi\n");
        QFile::setPermissions(Path("script.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Write("launcher.desktop", "[Desktop Entry]\nExec=xterm\n");
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), Path("program.pdf")));
        ASSERT_TRUE(QFile::link(QStringLiteral("/bin/sh"), Path("shell.pdf")));
        ASSERT_TRUE(QFile::link(Path("real.pdf"), Path("alias.pdf")));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.pdf")));
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void Write(const char* name, const QByteArray& bytes)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

TEST_F(LaunchFiles, OnlyPdfDocumentsOpenAndProgramsAreNeverStarted)
{
    struct Case {
        QString path;
        LaunchVerdict::Kind kind;
        QString target; // the file opened or shown
    };
    const QString real = QFileInfo(Path("real.pdf")).canonicalFilePath();
    const Case cases[] = {
        {Path("real.pdf"), LaunchVerdict::OpenInProgram, real},
        {Path("alias.pdf"), LaunchVerdict::OpenInProgram, real}, // a symbolic link to a PDF
        {Path("notes.txt"), LaunchVerdict::ShowFolder, QFileInfo(Path("notes.txt")).canonicalFilePath()},
        {Path("fake.pdf"), LaunchVerdict::Refused, {}},
        {Path("program.pdf"), LaunchVerdict::Refused, {}}, // a program renamed
        {Path("shell.pdf"), LaunchVerdict::Refused, {}},   // a symbolic link to a program
        {Path("script.sh"), LaunchVerdict::Refused, {}},
        {Path("launcher.desktop"), LaunchVerdict::Refused, {}},
        {Path("folder.pdf"), LaunchVerdict::Refused, {}},
        {QStringLiteral("/bin/sh"), LaunchVerdict::Refused, {}},
        {Path("missing.pdf"), LaunchVerdict::Refused, {}},
        {QStringLiteral("real.pdf"), LaunchVerdict::Refused, {}}, // relative
        {QStringLiteral("../real.pdf"), LaunchVerdict::Refused, {}},
        {Path("real.pdf") + QStringLiteral("\n"), LaunchVerdict::Refused, {}},
        {QString(), LaunchVerdict::Empty, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const LaunchVerdict v = JudgeLaunchFile(c.path);
        EXPECT_EQ(v.kind, c.kind);
        if (!c.target.isEmpty()) {
            EXPECT_EQ(v.path, c.target);
        }
        if (c.kind == LaunchVerdict::Refused) {
            EXPECT_FALSE(v.reason.isEmpty());
        }
    }
}

// ---- the handler on a real document ----

// Answers the next modal dialog the program opens (polling from the event loop).
void AnswerNextDialog(std::function<void(CDialog*)> answer, QStringList* seen = nullptr)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer, seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = dynamic_cast<CDialog*>(w);
            if (!dlg || !dlg->IsModal() || !dlg->isVisible())
                continue;
            if (seen)
                *seen << dlg->metaObject()->className();
            timer->stop();
            timer->deleteLater();
            answer(dlg);
            return;
        }
    });
    timer->start(5);
}

class LinkHandlerTest : public DocFixture {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("qpdf"))
            GTEST_SKIP() << "qpdf is needed";
        RegisterSkinnedControlClasses();
        OpenFile(vtest::Fixture(QStringLiteral("annot/links.pdf")));
        view->SetZoomMode(1, 1.0f);
        QCoreApplication::processEvents();
        SetExternalOpenHook([this](ExternalOpenKind, const QString& target) {
            opened << target;
            return true;
        });
        SetMessageBoxResponder([this](const QString& text, const QString&, UINT) {
            messages << text;
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetExternalOpenHook({});
        SetMessageBoxResponder({});
        DocFixture::TearDown();
    }
    // The fixture's link whose rectangle's left bottom corner is (x, y).
    IPdfEngineAnnot* LinkAt(float x, float y)
    {
        // Found as a click finds it: the page's recordings wait for it.
        const RecordingsCalledOff off(doc->GetEngineDocument());
        IPdfEngineAnnotList* list = List(0);
        for (int i = 0; i < list->GetCount(); ++i) {
            PdfRectF r;
            IPdfEngineAnnot* a = list->GetAt(i);
            if (a->GetType() == kPdfAnnotLink && a->GetRect(&r) && r.left == x && r.bottom == y)
                return a;
        }
        return nullptr;
    }
    // Follows the link as a click on it does: with the page's recordings called off.
    LinkOutcome Follow(IPdfEngineAnnot* link)
    {
        const RecordingsCalledOff off(doc->GetEngineDocument());
        return FollowLink(&app, Page(0), link);
    }
    QStringList opened, messages;
};

TEST_F(LinkHandlerTest, EachKindOfLinkIsFollowedOrRefusedByThePolicy)
{
    struct Case {
        float x, y;
        LinkOutcome outcome;
        int page;            // the current page afterwards (0-based), -1 when it does not matter
        bool prompt;         // a question was asked (and answered Yes)
        const char* refusal; // a part of the message, or null for none
        const char* opened;  // what the desktop was asked, or null for nothing
    };
    const Case cases[] = {
        {40, 720, LinkOutcome::WentToPlace, 1, false, nullptr, nullptr},     // /Dest to page 2
        {40, 670, LinkOutcome::WentToPlace, 1, false, nullptr, nullptr},     // a named destination
        {40, 270, LinkOutcome::WentToPlace, 2, false, nullptr, nullptr},     // /Dest wins over /A
        {40, 370, LinkOutcome::Nothing, 0, false, nullptr, nullptr},         // page 10,000
        {200, 720, LinkOutcome::Nothing, 0, false, nullptr, nullptr},        // a broken name
        {40, 620, LinkOutcome::Refused, 0, false, "file:", nullptr},         // file:///etc/passwd
        {40, 570, LinkOutcome::Refused, 0, false, "javascript:", nullptr},   //
        {40, 520, LinkOutcome::Refused, 0, false, "smb:", nullptr},          //
        {200, 670, LinkOutcome::Refused, 0, false, "control", nullptr},      // a newline
        {200, 470, LinkOutcome::Refused, 0, false, "2,048", nullptr},        // 64 KB
        {200, 270, LinkOutcome::Refused, 0, false, "valid text", nullptr},   // not UTF-8
        {40, 420, LinkOutcome::Refused, 0, false, "never started", nullptr}, // /bin/sh
        {40, 320, LinkOutcome::Nothing, 0, false, nullptr, nullptr},         // /A without /S
        {200, 620, LinkOutcome::Nothing, 0, false, nullptr, nullptr},        // Launch with /Win only
        {200, 370, LinkOutcome::Nothing, 0, false, nullptr, nullptr},        // mailto
        {200, 320, LinkOutcome::Nothing, 0, false, nullptr, nullptr},        // JavaScript with /Next
        {40, 470, LinkOutcome::Opened, 0, true, nullptr, "https://example.org"},
        {200, 420, LinkOutcome::Opened, 0, true, nullptr, "https://xn--exmple-4nf.org/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("link at %1,%2").arg(c.x).arg(c.y).toStdString());
        view->GoToPage(0);
        opened.clear();
        messages.clear();
        IPdfEngineAnnot* link = LinkAt(c.x, c.y);
        ASSERT_NE(link, nullptr);
        QStringList asked;
        if (c.prompt)
            AnswerNextDialog([](CDialog* d) { d->EndDialog(IDOK); }, &asked);
        EXPECT_EQ(Follow(link), c.outcome);
        if (c.page >= 0) {
            EXPECT_EQ(view->GetCurrentPage(), c.page);
        }
        EXPECT_EQ(asked.size(), c.prompt ? 1 : 0);
        EXPECT_EQ(messages.size(), c.refusal ? 1 : 0);
        if (c.refusal && !messages.isEmpty()) {
            EXPECT_TRUE(messages[0].contains(QLatin1String(c.refusal))) << messages[0].toStdString();
        }
        EXPECT_EQ(opened, c.opened ? QStringList{QString::fromLatin1(c.opened)} : QStringList());
    }
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(LinkHandlerTest, NoOnTheQuestionOpensNothingAndEveryActivationAsksAgain)
{
    IPdfEngineAnnot* link = LinkAt(40, 470);
    ASSERT_NE(link, nullptr);
    for (int round = 0; round < 2; ++round) {
        QStringList asked;
        AnswerNextDialog([](CDialog* d) { d->EndDialog(IDCANCEL); }, &asked);
        EXPECT_EQ(Follow(link), LinkOutcome::Declined);
        EXPECT_EQ(asked, QStringList{QStringLiteral("CBrxEdt_TrustWebSiteDlg")});
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LinkHandlerTest, EditingALinkWithoutChangesLeavesItAsItWas)
{
    // The dashed red link and the wide blue one: OK in the dialog changes nothing at all.
    for (float y : {570.0f, 520.0f}) {
        // As a double click on the link opens its dialog: with the page's recordings called off.
        const RecordingsCalledOff off(doc->GetEngineDocument());
        IPdfEngineAnnot* link = LinkAt(200, y);
        ASSERT_NE(link, nullptr);
        const LinkSettings before = ReadLinkSettings(link);
        EXPECT_EQ(before.action, LinkAction::WebPage);
        CAnnotLinkHandler handler(&app);
        LinkSettings shown;
        AnswerNextDialog([&shown](CDialog* d) {
            // What the dialog shows is the link's own look, not the defaults.
            auto* combo = d->GetDlgItemAs<CComboBox>(IDC_LINK_BORDER_STYLE);
            shown.borderStyle = combo ? int(combo->GetItemData(combo->GetCurSel())) : 0;
            shown.webAddress = d->GetDlgItemText(IDC_LINK_WEB_ADDRESS).toUtf8();
            d->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        handler.EditLink(Page(0), link);
        EXPECT_EQ(shown.borderStyle, kPdfBorderDashed);
        EXPECT_EQ(shown.webAddress, before.webAddress);
    }
    EXPECT_FALSE(doc->IsModified());
    const QString saved = SaveAs(QStringLiteral("edited.pdf"));
    // The edited links' dictionaries are what they were (their page reference aside, which a save
    // may renumber).
    const auto edited = [](const QString& file) {
        const vtest::ProcessResult r = vtest::RunTool("qpdf", {"--json", "--json-key=qpdf", file});
        const QJsonArray parts = QJsonDocument::fromJson(r.out.toUtf8()).object()["qpdf"].toArray();
        QMap<QString, QJsonObject> links;
        const QJsonObject all = parts.size() > 1 ? parts[1].toObject() : QJsonObject();
        for (auto it = all.begin(); it != all.end(); ++it) {
            QJsonObject dict = it.value().toObject()["value"].toObject();
            const QString rect = QJsonDocument(dict["/Rect"].toArray()).toJson(QJsonDocument::Compact);
            if (dict["/Subtype"].toString() == "/Link" &&
                (rect.startsWith("[200,570") || rect.startsWith("[200,520"))) {
                dict.remove("/P");
                links[rect] = dict;
            }
        }
        return links;
    };
    const auto before = edited(vtest::Fixture(QStringLiteral("annot/links.pdf")));
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(edited(saved), before);
}

TEST_F(LinkHandlerTest, ChangedSettingsReachTheLinkAndOnlyThose)
{
    // As the Link dialog's OK applies them: with the page's recordings called off.
    const RecordingsCalledOff off(doc->GetEngineDocument());
    IPdfEngineAnnot* link = LinkAt(200, 570);
    ASSERT_NE(link, nullptr);
    const LinkSettings before = ReadLinkSettings(link);
    LinkSettings after = before;
    after.colour = 0x00FF00; // green as COLORREF
    EXPECT_TRUE(ApplyLinkSettings(link, &before, after));
    std::uint32_t colour = 0;
    ASSERT_TRUE(link->GetColor(&colour));
    EXPECT_EQ(colour, 0x00FF00u);
    EXPECT_EQ(link->GetBorderStyle(), kPdfBorderDashed);
    EXPECT_EQ(link->GetUri(), before.webAddress);
    // Switching the rectangle off hides the frame; the action stays.
    after.visible = false;
    EXPECT_TRUE(ApplyLinkSettings(link, &before, after));
    EXPECT_EQ(link->GetBorderWidth(), 0.0f);
    EXPECT_EQ(link->GetUri(), before.webAddress);
    EXPECT_FALSE(ReadLinkSettings(link).visible);
}

// ---- a new page-view link and its destination prompt ----

class LinkPromptTest : public DocFixture {
protected:
    void SetUp() override
    {
        RegisterSkinnedControlClasses();
        OpenPages({kA4, kA4});
        tool = new CRectLinkTool;
        tool->SetHost(&app);
    }
    void TearDown() override
    {
        if (tool)
            tool->Release();
        DocFixture::TearDown();
    }
    // Drags a link over the page rectangle as a user does with the link tool and confirms the Link
    // dialog as it stands (a jump to a page view); returns the destination prompt that then opens.
    QPointer<CSetDestinationDlg> MakePageViewLink(int pageIndex, const PdfRectF& r)
    {
        CBrxEdtPage* page = Page(pageIndex);
        const CRect device = page->PageToDevice(r);
        const CPoint from(device.left, device.top), to(device.right, device.bottom);
        // The press and the release with the recordings called off, as the page view's input
        // hands them on.
        {
            const RecordingsCalledOff off(doc->GetEngineDocument());
            tool->OnLButtonDown(page, MK_LBUTTON, from);
        }
        tool->OnMouseMove(page, MK_LBUTTON, to);
        AnswerNextDialog([](CDialog* d) { d->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
        {
            const RecordingsCalledOff off(doc->GetEngineDocument());
            tool->OnLButtonUp(page, 0, to);
        }
        QCoreApplication::processEvents();
        for (CSetDestinationDlg* prompt : view->findChildren<CSetDestinationDlg*>())
            if (prompt->isVisible())
                return prompt;
        return nullptr;
    }
    int Links(int pageIndex)
    {
        const RecordingsCalledOff off(doc->GetEngineDocument()); // read as a user's action reads
        int n = 0;
        IPdfEngineAnnotList* list = List(pageIndex);
        for (int i = 0; i < list->GetCount(); ++i)
            n += list->GetAt(i)->GetType() == kPdfAnnotLink ? 1 : 0;
        return n;
    }
    CUndoManager* Undo() { return doc->GetUndoManager(); }

    CRectLinkTool* tool = nullptr;
};

// Esc, Cancel and the close box each take back the link made for the prompt: no link, no step in
// the history, and a document that was not modified before reads unmodified again.
TEST_F(LinkPromptTest, CancellingThePromptTakesBackTheLinkMadeForIt)
{
    const std::pair<const char*, std::function<void(CSetDestinationDlg*)>> ways[] = {
        {"Esc", [](CSetDestinationDlg* p) { QTest::keyClick(p, Qt::Key_Escape); }},
        {"Cancel", [](CSetDestinationDlg* p) { p->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }},
        {"close box", [](CSetDestinationDlg* p) { p->close(); }},
    };
    for (const auto& [name, cancel] : ways) {
        SCOPED_TRACE(name);
        QPointer<CSetDestinationDlg> prompt = MakePageViewLink(0, {100, 600, 250, 650});
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(Links(0), 1);
        EXPECT_TRUE(doc->IsModified());
        cancel(prompt);
        QCoreApplication::processEvents();
        EXPECT_EQ(Links(0), 0);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_FALSE(Undo()->CanUndo());
        EXPECT_FALSE(Undo()->CanRedo());
        EXPECT_TRUE(prompt.isNull() || !prompt->isVisible());
    }
}

// A document modified before keeps reading modified, and what was done before the link stays
// undoable as the last step.
TEST_F(LinkPromptTest, CancellingKeepsEarlierChangesAndTheirSteps)
{
    ASSERT_EQ(doc->RotatePage(1, 90), 1);
    const int steps = Undo()->GetCount();
    QPointer<CSetDestinationDlg> prompt = MakePageViewLink(0, {100, 600, 250, 650});
    ASSERT_NE(prompt, nullptr);
    prompt->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(Links(0), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Undo()->GetCount(), steps);
    EXPECT_EQ(Undo()->GetPosition(), steps);
}

// Changes made while the prompt was open stay: the link goes as a step of its own, which undo
// puts back, and the later change is undone after it.
TEST_F(LinkPromptTest, CancellingAfterLaterChangesRemovesTheLinkAsAStepOfItsOwn)
{
    QPointer<CSetDestinationDlg> prompt = MakePageViewLink(0, {100, 600, 250, 650});
    ASSERT_NE(prompt, nullptr);
    ASSERT_EQ(doc->RotatePage(1, 90), 1);
    const int steps = Undo()->GetCount();
    prompt->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(Links(0), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Undo()->GetCount(), steps + 1);
    Undo()->Undo();
    EXPECT_EQ(Links(0), 1);
}

// The link's page was deleted while the prompt was open: cancelling leaves the document and its
// history as they are, and undoing the deletion brings the page back.
TEST_F(LinkPromptTest, CancellingAfterTheLinksPageWentChangesNothing)
{
    QPointer<CSetDestinationDlg> prompt = MakePageViewLink(1, {100, 600, 250, 650});
    ASSERT_NE(prompt, nullptr);
    ASSERT_EQ(doc->DeletePages(1, 1), 1);
    QCoreApplication::processEvents();
    const int steps = Undo()->GetCount(), position = Undo()->GetPosition();
    ASSERT_EQ(doc->GetPageCount(), 1);
    if (prompt)
        prompt->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Undo()->GetCount(), steps);
    EXPECT_EQ(Undo()->GetPosition(), position);
    EXPECT_EQ(doc->GetPageCount(), 1);
    EXPECT_EQ(Links(0), 0);
    Undo()->Undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(doc->GetPageCount(), 2);
}

// OK gives the new link the place the view shows and keeps it.
TEST_F(LinkPromptTest, ConfirmingThePromptKeepsTheLinkWithItsPlace)
{
    QPointer<CSetDestinationDlg> prompt = MakePageViewLink(0, {100, 600, 250, 650});
    ASSERT_NE(prompt, nullptr);
    view->GoToPage(1);
    QCoreApplication::processEvents();
    prompt->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_EQ(Links(0), 1);
    PdfDestination place;
    Read([&] {
        IPdfEngineAnnotList* list = List(0);
        for (int i = 0; i < list->GetCount(); ++i) {
            if (list->GetAt(i)->GetType() == kPdfAnnotLink) {
                EXPECT_TRUE(list->GetAt(i)->GetDestination(&place));
            }
        }
    });
    EXPECT_EQ(place.page, 1);
    EXPECT_TRUE(Undo()->CanUndo());
}

} // namespace
