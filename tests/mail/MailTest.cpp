// Sending by e-mail: address lists and attachment names (tables), the sender's results and
// observers, and the desktop's mail client as a stub `xdg-email` on PATH that records its
// arguments and answers with a chosen exit code, fails to exist or never finishes.
#include "mail/MailSender.h"
#include "mail/SendMailRequest.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Line breaks and semicolons separate addresses; a comma does not, so "ann,bob" stays one entry.
// The first case splits into five pieces: ann, bob and cid, an empty one between the two
// semicolons, and ann again with a trailing space. Trimming comes before the comparison, so the
// second ann counts as a repeat, and the first occurrence keeps its place. The comparison respects
// case, as the last row shows.
TEST(MailMessageTest, AddressTextsGiveTrimmedListsWithoutRepeats)
{
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"ann@example.org ; bob@example.org\ncid@example.org;;ann@example.org ",
         {"ann@example.org", "bob@example.org", "cid@example.org"}},
        {"ann@example.org\r\nbob@example.org", {"ann@example.org", "bob@example.org"}},
        {"ann@example.org,bob@example.org", {"ann@example.org,bob@example.org"}},
        {"", {}},
        {" ; \n ;", {}},
        {"Ann@example.org;ann@example.org", {"Ann@example.org", "ann@example.org"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMailMessage::ParseAddresses(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Escapes turn into bytes first, the bytes into text, and characters unfit for a file name into
// underscores last. That order matters: "a%2Fb.pdf" shows its slash only after decoding. A percent
// sign with no hex digit after it stays as typed. "%2E%2E" decodes to "..", which names a folder,
// so the result is empty rather than a cleaned name.
TEST(MailMessageTest, TitlesDecodeIntoSafeAttachmentNames)
{
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"report%20final.pdf", "report final.pdf"},
        {"report%2.pdf", "report_.pdf"}, // one digit: the byte 2, not a file-name character
        {"100%.pdf", "100%.pdf"},
        {"%zz.pdf", "%zz.pdf"},
        {"caf%C3%A9.pdf", "caf\xC3\xA9.pdf"},
        {"caf%e9.pdf", "caf\xC3\xA9.pdf"}, // not UTF-8: read as Latin-1
        {"a%2Fb.pdf", "a_b.pdf"},
        {"..%2F..%2Fetc.pdf", ".._.._etc.pdf"},
        {"%2E%2E", ""},
        {"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.pdf", "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.pdf"},
        {"x%4", "x_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mail::DecodeAttachmentName(QString::fromUtf8(c.title)), QString::fromUtf8(c.name)) << c.title;
}

// Collects result codes for a test that waits on another thread. The mutex guards the list between
// the notifying thread and the waiting one.
class Recorder : public IMailObserver {
public:
    void OnFinished(const CMailAttachment& r) override
    {
        std::lock_guard<std::mutex> lock(m);
        results.push_back(r.code);
        cv.notify_all();
    }
    // Counts results since the recorder was made, not since the last wait: after WaitFor(1),
    // WaitFor(2) waits for one more. The predicate is tested before sleeping, so a result that
    // came earlier is not missed. Returns false when the time runs out.
    bool WaitFor(size_t count, int ms = 10000)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return results.size() >= count; });
    }
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> results;
};

class MailClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Saved before a test changes PATH, since TearDown writes this value back for the rest of
        // the process.
        m_oldPath = qgetenv("PATH");
        m_doc = m_dir.filePath(QStringLiteral("doc.pdf"));
        QFile f(m_doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\nthe document's bytes\n%%EOF\n");
    }
    void TearDown() override
    {
        // The stub goes before PATH is restored, so the saved value is the last one written.
        m_stub.reset();
        qputenv("PATH", m_oldPath);
    }

    // A stub mail client that writes each argument on a line of args.txt and ends as told.
    void InstallStub(const QString& ending)
    {
        // Without this reset, make_unique would build the new stub while the old one still
        // existed, and the old one would be destroyed after it.
        m_stub.reset();
        // %1 is the argument file and %2 the last command, which decides the exit code. The
        // redirection empties the file on each run, so it holds the arguments of the latest call
        // alone.
        m_stub = std::make_unique<vtest::PathStub>(
            QStringLiteral("xdg-email"), QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n%2")
                                             .arg(ArgsFile(), ending)
                                             .toUtf8());
        ASSERT_TRUE(m_stub->IsReady());
    }
    QString ArgsFile() const { return m_dir.filePath(QStringLiteral("args.txt")); }
    // A missing file gives an empty list. Empty arguments are dropped too, so positions in the
    // list count the non-empty ones.
    QStringList Args() const
    {
        QFile f(ArgsFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    }
    // An unreadable file reads as empty, so comparing two files means something when one is known
    // to have content, as m_doc has.
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
    std::unique_ptr<vtest::PathStub> m_stub;
    QString m_doc;
};

TEST_F(MailClientTest, ExitCodesMissingClientAndNamelessAttachments)
{
    struct Case {
        const char* name;
        QString ending; // empty: no client at all
        QString attachment;
        int code;
    };
    const QString dir = m_dir.path();
    const Case cases[] = {
        {"handed over", "exit 0", m_doc, CMailAttachment::kSent},
        {"client fails", "exit 3", m_doc, CMailAttachment::kFailed},
        {"a folder as attachment", "exit 0", dir, CMailAttachment::kBadAttachment},
        {"no client", QString(), m_doc, CMailAttachment::kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Arguments recorded by the previous case must not pass for those of this one.
        QFile::remove(ArgsFile());
        // PATH then names a folder that does not exist, so a real xdg-email on the machine is not
        // found either.
        if (c.ending.isEmpty())
            qputenv("PATH", m_dir.filePath(QStringLiteral("nothing")).toLocal8Bit());
        else
            InstallStub(c.ending);
        auto sender = CXdgMailSender::Create();
        CMailMessage m;
        m.AddAttachment(c.attachment);
        sender->SetMessage(m);
        const CMailAttachment r = sender->Send();
        EXPECT_EQ(r.code, c.code);
        if (c.code != CMailAttachment::kSent) {
            EXPECT_FALSE(r.error.isEmpty());
        }
        if (c.ending.isEmpty()) {
            EXPECT_TRUE(r.error.contains(QLatin1String("xdg-email")));
        }
    }
    // PATH still names the missing folder from the last case, so this sender has neither a message
    // nor a client.
    EXPECT_EQ(CXdgMailSender::Create()->Send().code, CMailAttachment::kFailed);
}

TEST_F(MailClientTest, ARequestAttachesTheDocumentUnderItsDecodedTitle)
{
    InstallStub(QStringLiteral("exit 0"));
    QString copy;
    {
        // The request owns the renamed copy, so the inner block sets the copy's lifetime: it is
        // checked inside the block and again after the request is gone.
        CSendMailRequest request;
        const CMailAttachment r =
            request.Send({}, {}, {}, {}, {}, m_doc, mail::DecodeAttachmentName(QStringLiteral("report%20final.pdf")));
        ASSERT_EQ(r.code, CMailAttachment::kSent) << r.error.toStdString();
        // Read before the second send, which overwrites the recorded arguments.
        const QStringList args = Args();
        const int at = int(args.indexOf(QStringLiteral("--attach")));
        ASSERT_GE(at, 0) << args.join(' ').toStdString();
        // The path is the argument right after "--attach"; value() gives an empty string instead
        // of failing when nothing follows.
        copy = args.value(at + 1);
        EXPECT_TRUE(copy.endsWith(QLatin1String("/report final.pdf"))) << copy.toStdString();
        EXPECT_EQ(Bytes(copy), Bytes(m_doc));
        // A name that is the file's own sends the file itself.
        ASSERT_EQ(request.Send({}, {}, {}, {}, {}, m_doc, QStringLiteral("doc.pdf")).code, CMailAttachment::kSent);
        EXPECT_EQ(Args().value(Args().indexOf(QStringLiteral("--attach")) + 1), m_doc);
        EXPECT_TRUE(QFile::exists(copy)); // kept for the mail client while the request lives
    }
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(MailClientTest, AHangingClientIsStoppedAndASecondAsyncSendIsRefused)
{
    // With exec the sleep takes the shell's place, so stopping the client's process stops the
    // sleep itself and leaves no child behind.
    InstallStub(QStringLiteral("exec /bin/sleep 30"));
    // This limit runs out long before the stub's thirty seconds, so the sender has to give up by
    // itself.
    auto slow = CXdgMailSender::Create(300);
    CMailMessage m;
    m.AddAttachment(m_doc);
    slow->SetMessage(m);
    const CMailAttachment r = slow->Send();
    EXPECT_EQ(r.code, CMailAttachment::kFailed);
    EXPECT_TRUE(r.error.contains(QLatin1String("did not answer")));

    // Declared before the sender, which keeps a pointer to it, so it is destroyed after the
    // sender.
    Recorder recorder;
    // The limit is longer than the ten seconds WaitFor allows, so a second result within that wait
    // comes from Cancel and not from a timeout.
    auto sender = CXdgMailSender::Create(20000);
    sender->SetMessage(m);
    sender->AddObserver(&recorder);
    sender->SendAsync();
    sender->SendAsync();
    ASSERT_TRUE(recorder.WaitFor(1));
    // The first result belongs to the second call: the first send is still hanging, and refusing
    // the other must not end it.
    EXPECT_EQ(recorder.results.front(), CMailAttachment::kBusy);
    EXPECT_TRUE(sender->IsBusy());
    sender->Cancel();
    ASSERT_TRUE(recorder.WaitFor(2));
    EXPECT_EQ(recorder.results.back(), CMailAttachment::kCancelled);
    sender.reset(); // waits for its send thread, which has ended
}

} // namespace
