/*
 * Each test gets its own temporary folder with an "in" and an "out" side, and the engine is loaded
 * around it. A test writes its sources through In(), builds its options with Options() and passes
 * both to Run(), which calls RunBatch with a RecordingReport. Options() hands over m_services as
 * it stands at that moment, so services must be set before it is called. Afterwards the test
 * compares what the report recorded with what is on disk, which Pages and QpdfChecks read through
 * qpdf rather than through the engine under test.
 */
#pragma once
// What the batch tests share: small PDFs made here, a report that records what the run said, and
// the engine loaded for each test. Runs get the services in m_services (none here; the batch
// tool's tests fill them from the features, tests/batch/BatchFeatureSupport.h).
#include "batchrun/BatchRun.h"
#include "engine/PdfEngine.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace batchtest {

// A PDF of `pages` pages, each saying "Page n".
inline QString MakePdf(const QString& path, int pages)
{
    vtest::PdfFixtureStyle style;
    style.pageText = true;
    vtest::WritePagesPdf(path, QList<QSize>(pages, QSize(612, 792)), style);
    return path;
}

// A PDF of `pages` pages whose first page carries a square annotation.
inline QString MakeAnnotatedPdf(const QString& path, int pages)
{
    // RawPdf numbers objects by their place in this list: 1 is the catalog, 2 the page tree, 3 the
    // annotation, and pages start at 4. With three pages the kids are "4 0 R 5 0 R 6 0 R ". An
    // object added before the pages shifts these numbers.
    QList<QByteArray> o;
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(4 + i) + " 0 R ";
    o << "<< /Type /Catalog /Pages 2 0 R >>";
    o << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    o << "<< /Type /Annot /Subtype /Square /Rect [100 100 300 300] /C [1 0 0] /NM (b-square) >>";
    for (int i = 0; i < pages; ++i)
        o << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" + QByteArray(i == 0 ? " /Annots [3 0 R]" : "") +
                 " >>";
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vtest::RawPdf(o));
    return path;
}

// Has the header and end marker of a PDF but no objects, cross-reference table or trailer between
// them, so a look at its first bytes does not reveal the damage.
inline QString MakeDamaged(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\nthis is not a document\n%%EOF\n");
    return path;
}

// Gives -1 whenever qpdf exits with anything but 0, which includes a file it could read but warned
// about.
inline int Pages(const QString& path)
{
    const vtest::ProcessResult r = vtest::RunTool("qpdf", {"--show-npages", path});
    return r.exitCode == 0 ? r.out.trimmed().toInt() : -1;
}

// Also false for mere warnings, because qpdf then exits with 3.
inline bool QpdfChecks(const QString& path) { return vtest::RunTool("qpdf", {"--check", path}).exitCode == 0; }

// A file that cannot be opened gives the same empty array as an empty file, so a comparison proves
// something only if one side is known to have content.
inline QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below a folder, relative to it, sorted.
inline QStringList Tree(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    // Held in a std::function so that the lambda can call itself by name for subfolders.
    std::function<void(const QString&)> walk = [&](const QString& sub) {
        const QDir d(dir.filePath(sub));
        // Hidden entries are included so that dot-named temporary files left by a run show up.
        // Folders are walked but not listed themselves, so an empty one leaves no trace in the
        // result.
        for (const QFileInfo& i :
             d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
            const QString rel = sub.isEmpty() ? i.fileName() : sub + "/" + i.fileName();
            if (i.isDir())
                walk(rel);
            else
                out << rel;
        }
    };
    walk(QString());
    return out;
}

class RecordingReport : public IBatchReport {
public:
    void Current(int index, int, const QString&) override
    {
        if (onCurrent)
            onCurrent(index);
    }
    void Progress(int percent) override
    {
        std::lock_guard g(lock);
        lastPercent = percent;
    }
    // A later status replaces the earlier one for the same file, so "working" in the outcome means
    // that no final status followed.
    void Status(int index, int status, const QString& reason) override
    {
        std::lock_guard g(lock);
        statuses[index] = status;
        reasons[index] = reason;
    }
    void OutputFolder(const QString& folder) override { folders << folder; }
    void ResultPath(const QString& path) override { result = path; }
    // Hands out the prepared answers from the front and refuses once they run out. With one answer
    // prepared, the first call succeeds, the second returns false, and asked is 2.
    bool AskPassword(const QString&, QString* password) override
    {
        ++asked;
        if (answers.isEmpty())
            return false;
        *password = answers.takeFirst();
        return true;
    }
    QString DesignOpenDocument(const QString&, int, int) override { return QStringLiteral("not open here"); }

    // Final status of every file, in order ("done", "failed", "skipped", "working").
    QStringList Outcome(int count) const
    {
        QStringList out;
        for (int i = 0; i < count; ++i) {
            // A file the run never reported on reads as -1 and becomes "none": Outcome(2) after a
            // single done file 0 gives "done", "none".
            switch (statuses.value(i, -1)) {
            case kBatchDone:
                out << "done";
                break;
            case kBatchFailed:
                out << "failed";
                break;
            case kBatchSkipped:
                out << "skipped";
                break;
            case kBatchWorking:
                out << "working";
                break;
            default:
                out << "none";
                break;
            }
        }
        return out;
    }

    // Guards statuses, reasons and lastPercent against calls from several threads. Outcome and the
    // tests read them without it, so read them only after the run has returned.
    std::mutex lock;
    QMap<int, int> statuses;
    QMap<int, QString> reasons;
    QStringList folders;
    QString result;
    QStringList answers;
    int asked = 0;
    int lastPercent = -1;
    std::function<void(int)> onCurrent;
};

class BatchRunFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        PDF_LoadSDK();
        QDir(m_dir.path()).mkpath("in");
        QDir(m_dir.path()).mkpath("out");
    }
    void TearDown() override { PDF_UnLoadSDK(); }
    QString In(const QString& name) const { return m_dir.filePath("in/" + name); }
    QString Out(const QString& name = {}) const { return m_dir.filePath(name.isEmpty() ? "out" : "out/" + name); }

    BatchSummary Run(const QStringList& paths, const BatchOptions& o, RecordingReport& report,
                     const QMap<QString, QByteArray>& passwords = {})
    {
        std::vector<BatchFile> files;
        for (const QString& p : paths)
            files.push_back({p, passwords.value(p)});
        std::atomic<bool> cancel{false};
        // A hook the test set itself wins, and m_cancelAt then has no effect. The hook installed
        // here stays in the report and refers to this call's cancel flag, so a cancelled run needs
        // a fresh report each time.
        if (report.onCurrent == nullptr && m_cancelAt >= 0)
            report.onCurrent = [&cancel, this](int i) {
                if (i == m_cancelAt)
                    cancel = true;
            };
        return RunBatch(files, o, cancel, report);
    }
    BatchOptions Options(int mode, const QString& operation) const
    {
        BatchOptions o;
        o.mode = mode;
        o.operation = operation;
        o.folder = Out();
        o.pollIntervalMs = 20;
        o.services = m_services;
        return o;
    }

    QTemporaryDir m_dir;
    BatchServices m_services;
    int m_cancelAt = -1; // the run is cancelled as it reaches this file
};

} // namespace batchtest
