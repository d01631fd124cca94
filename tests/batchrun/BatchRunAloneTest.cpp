// The batch run on its own, with no window and no feature above the document: the modes it does
// itself run, and what it does with the services the batch window would give it (none, one that
// fails half way, one that is cancelled).
#include "batchrun/BatchReasons.h"
#include "batchrun/BatchTasks.h"
#include "tests/batchrun/BatchTestSupport.h"

using namespace batchtest;

TEST_F(BatchRunFixture, CombineAndCompressNeedNoFeature)
{
    const QString a = MakePdf(In("a.pdf"), 1);
    const QString b = MakePdf(In("b.pdf"), 2);
    RecordingReport combined;
    Run({a, b}, Options(kBatchCombine, "combin"), combined);
    EXPECT_EQ(combined.Outcome(2), QStringList({"done", "done"}));
    ASSERT_FALSE(combined.result.isEmpty());
    EXPECT_EQ(Pages(combined.result), 3);
    EXPECT_TRUE(QpdfChecks(combined.result));

    BatchOptions compress = Options(kBatchCompress, "compress");
    RecordingReport compressed;
    Run({b}, compress, compressed);
    EXPECT_EQ(compressed.Outcome(1), QStringList({"done"}));
    EXPECT_EQ(Pages(Out("b_Compressed.pdf")), 2);
}

TEST_F(BatchRunFixture, ModesWithoutTheirServiceFailEachFileAndWriteNothing)
{
    const struct {
        int mode;
        const char* operation;
    } cases[] = {{kBatchSplit, "split"},
                 {kBatchConvert, "pdf-to-png"},
                 {kBatchConvert, "pdf-to-word"},
                 {kBatchOcr, "pdf-to-ocr"}};
    const QString a = MakePdf(In("a.pdf"), 2);
    const QByteArray before = Bytes(a);
    for (const auto& c : cases) {
        RecordingReport report;
        const BatchSummary summary = Run({a}, Options(c.mode, c.operation), report);
        EXPECT_EQ(report.Outcome(1), QStringList({"failed"})) << c.operation;
        EXPECT_FALSE(report.reasons.value(0).isEmpty()) << c.operation;
        EXPECT_EQ(summary.failed, 1) << c.operation;
        EXPECT_TRUE(summary.outputs.isEmpty()) << c.operation;
        EXPECT_TRUE(QDir(Out()).isEmpty()) << c.operation << ": " << Tree(Out()).join(", ").toStdString();
        EXPECT_EQ(Bytes(a), before) << c.operation;
    }
}

// A split service that writes one part and then stops (with an error, or cancelled): the run removes
// the part and its folder, and the outcome of every file says why.
TEST_F(BatchRunFixture, SplitServiceStoppingHalfWayLeavesNothing)
{
    const struct {
        bool cancelled;
        QStringList outcome;
    } cases[] = {{false, {"failed", "failed"}}, {true, {"skipped", "skipped"}}};
    const QString a = MakePdf(In("a.pdf"), 2);
    const QString b = MakePdf(In("b.pdf"), 2);
    for (const auto& c : cases) {
        QStringList jobs;
        m_services.split = [&jobs, &c](const BatchSplitJob& job) {
            jobs << job.baseName;
            BatchPartsOutcome outcome;
            const QString part = QDir(job.folder).filePath(job.baseName + "_Part 1.pdf");
            QFile(job.source).copy(part);
            outcome.parts << part;
            outcome.cancelled = c.cancelled;
            if (!c.cancelled)
                outcome.error = QStringLiteral("disk full");
            return outcome;
        };
        BatchOptions o = Options(kBatchSplit, "split");
        o.splitMode = 2;
        o.splitValue = 7;
        RecordingReport report;
        const BatchSummary summary = Run({a, b}, o, report);
        EXPECT_EQ(report.Outcome(2), c.outcome);
        EXPECT_EQ(summary.cancelled, c.cancelled);
        EXPECT_EQ(jobs, c.cancelled ? QStringList({"a"}) : QStringList({"a", "b"}));
        EXPECT_EQ(report.reasons.value(1), c.cancelled ? BatchReasonText(BatchReason::Cancelled) : "disk full");
        EXPECT_TRUE(QDir(Out()).isEmpty()) << Tree(Out()).join(", ").toStdString();
        EXPECT_TRUE(summary.outputs.isEmpty());
    }
}

// The job the run hands the split service carries the user's choices and a fresh folder.
TEST_F(BatchRunFixture, SplitServiceGetsTheChoicesAndAFreshFolder)
{
    const QString a = MakePdf(In("report.pdf"), 2);
    QDir(Out()).mkpath("report");
    BatchSplitJob seen;
    m_services.split = [&seen](const BatchSplitJob& job) {
        seen = job;
        const QString part = QDir(job.folder).filePath("p.pdf");
        QFile(job.source).copy(part);
        return BatchPartsOutcome{{part}, {}, false};
    };
    BatchOptions o = Options(kBatchSplit, "split");
    o.splitMode = 2;
    o.splitValue = 7;
    RecordingReport report;
    const QMap<QString, QByteArray> passwords{{a, "secret"}};
    const BatchSummary summary = Run({a}, o, report, passwords);
    EXPECT_EQ(report.Outcome(1), QStringList({"done"}));
    EXPECT_EQ(seen.source, a);
    EXPECT_EQ(seen.password, "secret");
    EXPECT_EQ(seen.mode, 2);
    EXPECT_EQ(seen.value, 7);
    EXPECT_EQ(seen.baseName, "report");
    EXPECT_EQ(seen.folder, Out("report1"));
    EXPECT_EQ(summary.outputs, QStringList({Out("report1/p.pdf")}));
}
