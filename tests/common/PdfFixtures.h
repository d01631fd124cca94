#pragma once
// Small PDF files made by the tests themselves.

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <iosfwd>
#include <string>
#include <vector>

namespace vtest {

// A PDF with one page per size (points); page i carries a filled rectangle 100 + 10 i points wide, so
// pages can be told apart. Written through qpdf when it is installed, so the cross-reference table is
// exact.
struct PdfFixtureStyle {
    // Every page says "Page n" (Helvetica, 24 points) near its top left.
    bool pageText = false;
    // Page i is filled all over with fills[i] (when given) in place of the small rectangle.
    QList<QColor> fills;
};
void WritePagesPdf(const QString& path, const QList<QSize>& pageSizes, const PdfFixtureStyle& style = {});
// The bytes of a PDF file of these objects (numbered from 1; object 1 is the catalog) with its
// cross-reference table.
QByteArray RawPdf(const QList<QByteArray>& objects);
// An encrypted copy made by qpdf; extra are further qpdf --encrypt options (restrictions). 40 and
// 128 bits use RC4 (128 bits with AES when extra has "--use-aes=y").
bool EncryptPdf(const QString& in, const QString& out, const QString& user, const QString& owner, int bits,
                const QStringList& extra = {});

// The protections a user meets, each made by EncryptPdf: the method, an open password or none, and
// an owner who forbids copying and high-resolution printing. `password` opens the file (the user
// password, or the owner password where `byOwner` says so); empty for files without an open password.
struct ProtectedVariant {
    const char* name;
    int bits;
    QStringList extra;
    QString user, owner;
    bool byOwner;
    QString Password() const { return byOwner ? owner : user; }
};
QList<ProtectedVariant> ProtectedVariants();
bool MakeProtectedVariant(const QString& plain, const QString& out, const ProtectedVariant& variant);
// One protected source of a test instantiated per case (one ctest test each): a variant of the
// test's own made file, or of a file of the real-world corpus.
struct ProtectedCase {
    const char* realFile; // its name under tests/fixtures/real/; null for the made file
    int variant;          // index into ProtectedVariants()
    ProtectedVariant Variant() const { return ProtectedVariants()[variant]; }
};
// Every variant of the made file, then those of `realFile` listed in `realVariants` (every
// variant when the list is empty).
std::vector<ProtectedCase> ProtectedCases(const char* realFile, const std::vector<int>& realVariants = {});
// The name generator of a suite instantiated over ProtectedCases(): "made_aes_128_user",
// "libtasn1_manual_aes_256_owner".
struct ProtectedCaseParamName {
    template <class Info> std::string operator()(const Info& info) const { return Name(info.param); }
    static std::string Name(const ProtectedCase& c);
};
// How the test list shows a case's parameter (by its name, never its bytes).
void PrintTo(const ProtectedCase& c, std::ostream* out);
// What qpdf shows of a file's encryption read with `password` (method, revision, permissions and
// the user password when the owner password is given); its exit code is kept in the first line.
QString QpdfEncryptionShown(const QString& path, const QString& password);
// Whether qpdf needs a password to open the file (qpdf --requires-password).
bool QpdfRequiresPassword(const QString& path);

} // namespace vtest
