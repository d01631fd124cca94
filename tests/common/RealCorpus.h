#pragma once
// The real-world files under tests/fixtures/real/, as its MANIFEST.tsv lists them.

#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace vtest {

struct RealFile {
    QString path;       // absolute path of the file
    QString name;       // its path under tests/fixtures/real/, e.g. "tar/tar-man-ghostscript.pdf"
    QString producer;   // short name of the program that wrote it: pdftex, libreoffice, ghostscript ...
    QStringList traits; // what it was kept for: tex-fonts, form-fields, optional-content ...
    bool Has(const QString& trait) const { return traits.contains(trait); }
};

// Every file of the manifest in its order; a test fails loudly (empty list plus a logged reason)
// when the manifest is missing or names a file that is not there.
QList<RealFile> RealCorpus();
// The files that carry a trait.
QList<RealFile> RealCorpusWith(const QString& trait);
// A file by its name under tests/fixtures/real/; empty path when the manifest does not list it.
RealFile RealCorpusFile(const QString& name);
// The files' names, for a test instantiated once per file, and the test name made of one (its
// letters and digits, every other character an underscore).
std::vector<std::string> RealCorpusNames();
std::string RealCorpusTestName(const std::string& name);
// The name generator of a suite instantiated over RealCorpusNames(): one ctest test per file,
//   INSTANTIATE_TEST_SUITE_P(Real, Suite, ::testing::ValuesIn(RealCorpusNames()), RealCorpusParamName());
struct RealCorpusParamName {
    template <class Info> std::string operator()(const Info& info) const { return RealCorpusTestName(info.param); }
};

} // namespace vtest
