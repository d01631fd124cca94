/*
 * Builds small PDF files for tests, runs qpdf to rewrite, encrypt, check and describe them, and
 * plays the user's part with scripted answers. Both public makers pass through one writer, which
 * emits objects by hand and lets qpdf, where present, tidy the result. The readers ask qpdf for
 * JSON and pick single values out of each page's dictionary. The scripted prompts take their
 * answers from queues and count every question in a record, which the progress views they create
 * also update.
 */
#include "DocTestSupport.h"

#include "tests/common/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace doctest {

namespace {
void WritePdf(const QString& path, int pages, int fixedWidth, int height);
}

void MakePdf(const QString& path, int pages) { WritePdf(path, pages, 0, 300); }

void MakeSizedPdf(const QString& path, int pages, int width, int height) { WritePdf(path, pages, width, height); }

namespace {
// Object numbers follow from the order of the add calls: 1 is the catalog, 2 the page tree, and
// page i takes 3 + 2i with its content at 4 + 2i. Two pages thus use 3 and 5, with contents 4 and
// 6. Adding an object in between would break every reference written here.
void WritePdf(const QString& path, int pages, int fixedWidth, int height)
{
    // A plain file with a rough cross-reference table; qpdf rewrites it into a correct one.
    QByteArray body = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    auto add = [&](const QByteArray& object) {
        // The offset is noted before the object is appended, and the list's new size then serves
        // as the object's number.
        offsets << body.size();
        body += QByteArray::number(offsets.size()) + " 0 obj\n" + object + "\nendobj\n";
    };
    add("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    add("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    for (int i = 0; i < pages; ++i) {
        // With no fixed width each page gets its own, 200, 210, 220 and so on, so a test can tell
        // from the widths which pages moved or went.
        const QByteArray width = QByteArray::number(fixedWidth > 0 ? fixedWidth : 200 + 10 * i);
        add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + QByteArray::number(height) + "] /Contents " +
            QByteArray::number(4 + 2 * i) + " 0 R >>");
        const QByteArray content = "0.2 0.4 0.8 rg 20 20 " + QByteArray::number(100 + 10 * i) + " 200 re f";
        add("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    const qsizetype xref = body.size();
    // The count includes the free entry 0, so two pages, having six objects, give 7 here and in
    // /Size.
    body += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes long, because readers find an entry by multiplying its
    // number.
    for (qsizetype off : offsets)
        body += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    body += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            QByteArray::number(xref) + "\n%%EOF\n";
    const QString raw = path + ".raw";
    QFile f(raw);
    if (f.open(QIODevice::WriteOnly))
        f.write(body);
    f.close();
    if (HaveQpdf()) {
        vtest::RunTool("qpdf", {raw, path});
        QFile::remove(raw);
    } else {
        // QFile::rename does not overwrite, so without qpdf the path must still be free.
        QFile::rename(raw, path);
    }
}
} // namespace

bool EncryptPdf(const QString& in, const QString& out, const QString& user, const QString& owner, int bits,
                const QStringList& extra)
{
    QStringList args{"--encrypt", user, owner, QString::number(bits)};
    // The extra options belong to the encryption group, which "--" closes; the file names must
    // come after it.
    args << extra << "--" << in << out;
    return vtest::RunTool("qpdf", args).exitCode == 0;
}

QByteArray FileSha(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

namespace {
// Returns the page dictionaries in page order by looking up each page's object reference. Output
// that is not valid JSON gives an empty array.
QJsonArray QpdfPages(const QString& path)
{
    const auto r = vtest::RunTool("qpdf", {"--json=1", "--json-key=pages", "--json-key=objects", path});
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QJsonObject objects = root.value("objects").toObject();
    QJsonArray result;
    for (const auto& page : root.value("pages").toArray()) {
        const QString ref = page.toObject().value("object").toString();
        result.append(objects.value(ref));
    }
    return result;
}
} // namespace

QList<int> QpdfPageWidths(const QString& path)
{
    QList<int> widths;
    for (const auto& page : QpdfPages(path)) {
        const QJsonArray box = page.toObject().value("/MediaBox").toArray();
        // Right minus left, so [0 0 220 300] gives 220. A page without a four-number box of its
        // own gives -1; one inherited from the page tree is not looked up.
        widths << (box.size() == 4 ? int(box[2].toDouble() - box[0].toDouble()) : -1);
    }
    return widths;
}

QList<int> QpdfPageRotations(const QString& path)
{
    QList<int> rotations;
    for (const auto& page : QpdfPages(path))
        rotations << page.toObject().value("/Rotate").toInt(0);
    return rotations;
}

bool QpdfCheckOk(const QString& path)
{
    const auto r = vtest::RunTool("qpdf", {"--check", path});
    return r.exitCode == 0;
}

bool HaveQpdf() { return vtest::HaveTool("qpdf"); }

// Counts first, then acts, then decides: with m_cancelAt 3 the first two calls return false and
// later ones true, while 0 never cancels.
bool ScriptedProgress::PumpAndCheckCancelled()
{
    ++*m_reports;
    if (*m_reports == 1 && m_action)
        m_action();
    return m_cancelAt > 0 && *m_reports >= m_cancelAt;
}

// An empty queue acts as a user who declines, leaving the password untouched. The question is
// counted either way.
bool ScriptedPrompts::AskOpenPassword(const QString&, bool retry, QString* password)
{
    ++m_record->openAsked;
    m_record->openRetries += retry ? 1 : 0;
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
    // The view keeps a pointer into the record, which must therefore outlive it.
    return std::make_unique<ScriptedProgress>(cancelProgressAt, atFirstProgress, &m_record->progressReports);
}

} // namespace doctest
