/*
 * Builds PDFs for the document tests, reads page facts back through qpdf, and plays the user's
 * part in prompts and save progress. The scripted prompts take answers from the front of their
 * queues and count every ask in a record shared with the test. The progress view they create
 * counts its reports in that same record.
 */
#include "DocTestSupport.h"

#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace doctest {

void MakePdf(const QString& path, int pages)
{
    QList<QSize> sizes;
    for (int i = 0; i < pages; ++i)
        sizes << QSize(200 + 10 * i, 300);
    vtest::WritePagesPdf(path, sizes);
}

void MakeSizedPdf(const QString& path, int pages, int width, int height)
{
    vtest::WritePagesPdf(path, QList<QSize>(pages, QSize(width, height)));
}

QByteArray FileSha(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

QList<int> QpdfPageWidths(const QString& path)
{
    QList<int> widths;
    for (const auto& page : vtest::QpdfPageObjects(path)) {
        // The box is left, bottom, right, top: [20 0 220 300] gives 200. A page object without
        // four numbers gives -1, so later pages keep their index.
        const QJsonArray box = page.toObject().value("/MediaBox").toArray();
        widths << (box.size() == 4 ? int(box[2].toDouble() - box[0].toDouble()) : -1);
    }
    return widths;
}

QList<int> QpdfPageRotations(const QString& path)
{
    QList<int> rotations;
    for (const auto& page : vtest::QpdfPageObjects(path))
        rotations << page.toObject().value("/Rotate").toInt(0);
    return rotations;
}

bool QpdfCheckOk(const QString& path)
{
    const auto r = vtest::RunTool("qpdf", {"--check", path});
    // Warnings fail the check too, as qpdf then exits with 3.
    return r.exitCode == 0;
}

bool HaveQpdf() { return vtest::HaveTool("qpdf"); }

bool ScriptedProgress::PumpAndCheckCancelled()
{
    // The count is the record's, so unless it is reset a second save starts past 1 and its action
    // does not run.
    ++*m_reports;
    if (*m_reports == 1 && m_action)
        m_action();
    // Once reached, the limit cancels at every later report too.
    return m_cancelAt > 0 && *m_reports >= m_cancelAt;
}

bool ScriptedPrompts::AskOpenPassword(const QString&, QString* password)
{
    // Counted before the queue is looked at, so a cancelled ask counts; a retry also passes
    // through here.
    ++m_record->openAsked;
    if (openPasswords.empty())
        return false;
    *password = openPasswords.front();
    openPasswords.pop_front();
    return true;
}

bool ScriptedPrompts::AskPermissionPassword(QString* password)
{
    ++m_record->permAsked;
    if (permPasswords.empty())
        return false;
    *password = permPasswords.front();
    permPasswords.pop_front();
    return true;
}

bool ScriptedPrompts::AskSaveTarget(const QString&, QString* path)
{
    ++m_record->saveAsked;
    if (saveTargets.empty())
        return false;
    *path = saveTargets.front();
    saveTargets.pop_front();
    return true;
}

std::unique_ptr<ISaveProgressView> ScriptedPrompts::BeginSaveProgress()
{
    // The view keeps a bare pointer into the record, which must outlive it.
    return std::make_unique<ScriptedProgress>(cancelProgressAt, atFirstProgress, &m_record->progressReports);
}

} // namespace doctest
