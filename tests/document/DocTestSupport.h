#pragma once
// Fixtures and stand-ins for the document tests: PDFs made on the fly, a scripted user, an application object
// with the real services hub.

#include "app/AppServicesImpl.h"
#include "app/ToolInterfaces.h"
#include "document/DocPrompts.h"
#include "document/SaveProgress.h"
#include "platform/WinApp.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace doctest {

// A PDF of `pages` pages; page i is (200 + 10 i) x 300 points, so every page can be told by its width.
void MakePdf(const QString& path, int pages);
// A PDF of `pages` pages of width x height points each.
void MakeSizedPdf(const QString& path, int pages, int width, int height);
using vtest::EncryptPdf;
QByteArray FileSha(const QString& path);
// Page widths of a file as qpdf reads them, "/Rotate" values and the check verdict.
QList<int> QpdfPageWidths(const QString& path);
QList<int> QpdfPageRotations(const QString& path);
using vtest::QpdfPageBoxes;
bool QpdfCheckOk(const QString& path);
bool HaveQpdf();

// The application object with the real registries and hub (one per test).
class TestApp : public CWinApp, public CAppServices {
public:
    TestApp() : CWinApp(QStringLiteral("VorelPDFTest")) { QCoreApplication::setOrganizationName("VorelPDF"); }
};

// A stand-in tool that only has a name: a tool to choose that does nothing of its own.
class NamedTool : public IPDFTool {
public:
    explicit NamedTool(const char* name) : m_name(name) {}
    const char* GetName() const override { return m_name; }
    void SetHost(IAppServices*) override {}
    void Release() override {}
    int Activate(int) override { return 1; }
    void Deactivate(IPDFTool*) override {}
    IViewEventSink* GetEventSink() override { return nullptr; }

private:
    const char* m_name;
};

// Progress shown by the scripted user: cancels at a chosen report, or runs an action at one.
class ScriptedProgress : public ISaveProgressView {
public:
    ScriptedProgress(int cancelAt, std::function<void()> actionAt1, int* reports)
        : m_cancelAt(cancelAt), m_action(std::move(actionAt1)), m_reports(reports)
    {
    }
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    bool PumpAndCheckCancelled() override;

private:
    int m_cancelAt;
    std::function<void()> m_action;
    int* m_reports;
};

// The user, scripted: answers prompts from queues and records what was shown.
class ScriptedPrompts : public IDocPrompts {
public:
    struct Record {
        int openAsked = 0;
        int openRetries = 0; // asks that said the password before was wrong
        int permAsked = 0;
        int openErrors = 0;
        int wrongPasswords = 0;
        int unreadable = 0;
        int pagesNotChanged = 0; // page commands the engine refused, told to the user
        int saveAsked = 0;
        int saveFailures = 0;
        QString lastFailure;
        int progressReports = 0;
        int readOnlyAsked = 0;
        int fileChangedAsked = 0;
        bool fileChangedCopyOffered = false;
        int folderNotWritableAsked = 0;
        int hardLinksAsked = 0;
        int protectionNotKept = 0;
        int protectedInsertAsked = 0;
        bool protectedInsertWeaker = false; // the last such question named a weaker protection
    };
    explicit ScriptedPrompts(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

    std::deque<QString> openPasswords; // an empty queue cancels
    std::deque<QString> permPasswords; // an empty queue cancels
    std::deque<QString> saveTargets;   // an empty queue cancels
    int cancelProgressAt = 0;          // 0: never; n: at the n-th progress report
    std::function<void()> atFirstProgress;
    bool saveCopyOfReadOnly = false;          // the answer to "read-only: save under another name?"
    bool saveCopyOfChanged = false;           // the answer to "changed by another program: save a copy?"
    bool saveCopyOfFolderNotWritable = false; // "the folder takes no new file: save a copy?"
    bool saveOverHardLinks = false;           // "other names keep the old content: save?"
    bool insertProtectedPages = false;        // "protected pages into an unprotected file?"

    bool AskOpenPassword(const QString&, QString* password) override;
    bool AskOpenPasswordAgain(const QString& name, QString* password) override
    {
        ++m_record->openRetries;
        return AskOpenPassword(name, password);
    }
    bool AskPermissionPassword(QString* password) override;
    void ShowOpenError(const QString&) override { ++m_record->openErrors; }
    void ShowWrongPassword(const QString&) override { ++m_record->wrongPasswords; }
    void ShowFileUnreadable(const QString&) override { ++m_record->unreadable; }
    void ShowPagesNotChanged() override { ++m_record->pagesNotChanged; }
    bool AskSaveTarget(const QString&, QString* path) override;
    void ShowSaveFailed(const QString&, const QString& reason) override
    {
        ++m_record->saveFailures;
        m_record->lastFailure = reason;
    }
    std::unique_ptr<ISaveProgressView> BeginSaveProgress() override;
    void ShowProtected() override {}
    bool AskSaveCopyOfReadOnly(const QString&) override
    {
        ++m_record->readOnlyAsked;
        return saveCopyOfReadOnly;
    }
    bool AskSaveCopyFolderNotWritable(const QString&) override
    {
        ++m_record->folderNotWritableAsked;
        return saveCopyOfFolderNotWritable;
    }
    bool AskSaveOverHardLinks(const QString&, int) override
    {
        ++m_record->hardLinksAsked;
        return saveOverHardLinks;
    }
    void ShowProtectionNotKept(const QString&, bool) override { ++m_record->protectionNotKept; }
    bool AskInsertProtectedPages(const QString&, const QString&, bool weaker, bool) override
    {
        ++m_record->protectedInsertAsked;
        m_record->protectedInsertWeaker = weaker;
        return insertProtectedPages;
    }
    bool AskFileChangedOnDisk(const QString&, bool canSaveCopy) override
    {
        ++m_record->fileChangedAsked;
        m_record->fileChangedCopyOffered = canSaveCopy;
        return canSaveCopy && saveCopyOfChanged;
    }

private:
    std::shared_ptr<Record> m_record;
};

} // namespace doctest
