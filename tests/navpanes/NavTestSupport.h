#pragma once
// What the panel and thumbnail tests share: an application with the real services hub, files whose
// page i reads "Pi", a user who only answers where to save, and the page order read back by pdftotext.

#include "app/AppServicesImpl.h"
#include "document/DocPrompts.h"
#include "document/SaveProgress.h"
#include "platform/WinApp.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

class CDialog;
class QWidget;

namespace navtest {

class TestApp : public CWinApp, public CAppServices {
public:
    TestApp() : CWinApp(QStringLiteral("VorelPDFTest")) { QCoreApplication::setOrganizationName("VorelPDF"); }
};

// A PDF of `pages` Letter pages; page i shows the text "Pi" in large type.
// With annotatedPage >= 0 (0-based) that page carries one square annotation whose text is "Marked".
void MakeLabelledPdf(const QString& path, int pages, int annotatedPage = -1);

// Runs `act` on the first widget `find` returns, polling the event loop; when none shows within the
// hang limit every modal window is closed, so a test fails instead of waiting forever.
void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act);
// Answers the next modal dialog: fills it, then presses OK (and Cancel when OK leaves it open).
void AnswerDialog(std::function<void(CDialog*)> fill, bool cancelIfStillOpen = false);

// The text of every page of a file, in order, as pdftotext reads it ("P3", "P1", ...).
QStringList PageTexts(const QString& path);
// The /Rotate of every page as qpdf reads it (0 when absent).
QList<int> QpdfRotations(const QString& path);

class SaveToPrompts : public IDocPrompts {
public:
    explicit SaveToPrompts(QString target) : m_target(std::move(target)) {}
    void SetTarget(const QString& target) { m_target = target; }
    // Open passwords given in turn; an empty queue cancels the prompt.
    QStringList passwords;
    int passwordsAsked = 0, openErrors = 0, unreadable = 0;
    bool AskOpenPassword(const QString&, QString* password) override
    {
        ++passwordsAsked;
        if (passwords.isEmpty())
            return false;
        *password = passwords.takeFirst();
        return true;
    }
    bool AskPermissionPassword(QString*) override { return false; }
    void ShowOpenError(const QString&) override { ++openErrors; }
    void ShowFileUnreadable(const QString&) override { ++unreadable; }
    bool AskSaveTarget(const QString&, QString* path) override
    {
        *path = m_target;
        return !m_target.isEmpty();
    }
    void ShowSaveFailed(const QString&, const QString&) override {}
    std::unique_ptr<ISaveProgressView> BeginSaveProgress() override { return nullptr; }
    void ShowProtected() override {}
    // Pages of a protected file into a document without protection: asked, answered.
    int protectedInsertAsked = 0;
    bool insertProtectedPages = false;
    bool AskInsertProtectedPages(const QString&, const QString&, bool, bool) override
    {
        ++protectedInsertAsked;
        return insertProtectedPages;
    }

private:
    QString m_target;
};

} // namespace navtest
