/*
 * Loads the tab-separated manifest of the real fixture folder once and answers each lookup from
 * that one list. RealCorpus() keeps what ReadManifest() returned in a static for the rest of the
 * process, and the searches by trait and by name, as well as the list of names, go through it. A
 * failed read is kept too, so later calls see the same empty list without a second warning.
 */
#include "tests/common/RealCorpus.h"

#include "tests/common/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace vtest {

namespace {

// A line with fewer than three fields, or a listed file that does not exist, discards the entries
// already read as well, so callers never work on part of a manifest.
QList<RealFile> ReadManifest()
{
    QList<RealFile> files;
    const QString root = Fixture("real");
    QFile manifest(root + "/MANIFEST.tsv");
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning("real corpus: %s cannot be read", qPrintable(manifest.fileName()));
        return files;
    }
    QTextStream in(&manifest);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = line.split('\t');
        if (fields.size() < 3) {
            qWarning("real corpus: bad manifest line \"%s\"", qPrintable(line));
            return {};
        }
        RealFile file;
        file.name = fields[0];
        file.path = root + "/" + fields[0];
        file.producer = fields[1];
        // An empty third field gives no traits, not one empty trait.
        file.traits = fields[2].split(',', Qt::SkipEmptyParts);
        if (!QFileInfo::exists(file.path)) {
            qWarning("real corpus: %s is listed but missing", qPrintable(file.path));
            return {};
        }
        files.append(file);
    }
    return files;
}

} // namespace

QList<RealFile> RealCorpus()
{
    static const QList<RealFile> files = ReadManifest();
    return files;
}

QList<RealFile> RealCorpusWith(const QString& trait)
{
    QList<RealFile> found;
    for (const RealFile& file : RealCorpus())
        if (file.Has(trait))
            found.append(file);
    return found;
}

std::vector<std::string> RealCorpusNames()
{
    std::vector<std::string> out;
    for (const RealFile& file : RealCorpus())
        out.push_back(file.name.toStdString());
    return out;
}

std::string RealCorpusTestName(const std::string& name)
{
    // Every test program names its cases at its start, a corpus file's for each suite: a plain loop,
    // where a pattern compiled for each name took a tenth of a test process's start.
    std::string out;
    // Only ASCII letters and digits pass: "tar/a-b.pdf" becomes "tar_a_b_pdf". Names differing
    // only in other characters become equal, which GoogleTest refuses within one suite.
    for (const char32_t c : QString::fromStdString(name).toUcs4())
        out += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? char(c) : '_';
    return out;
}

RealFile RealCorpusFile(const QString& name)
{
    for (const RealFile& file : RealCorpus())
        if (file.name == name)
            return file;
    return {};
}

} // namespace vtest
