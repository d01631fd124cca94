#pragma once
// Shared set-up for the engine tests: the engine loaded per test, every library warning or error
// captured (a test fails on any it did not announce), and small PDFs made with real tools.

#include "engine/EngineHandles.h"
#include "engine/PdfEngine.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace etest {

// The engine's object holders, under the tests' short names.
using DocPtr = EngineDocumentRef;
template <class T> using Ptr = EngineRef<T>;

// A hand-written PDF: objects 1.. in order (object 1 is the catalog), with a correct
// cross-reference table.
QByteArray BuildPdf(const QList<QByteArray>& objects, const QByteArray& trailerExtra = {});
// Object values of a file as qpdf reads them ("N 0 R" -> value) and its page objects in order.
struct QpdfView {
    QJsonObject objects;
    QStringList pages;
    QJsonObject Object(const QString& ref) const;
};
QpdfView ReadWithQpdf(const QString& path, const QString& password = {});

// The box around a paragraph's four corners.
PdfRectF ParagraphBox(IPdfEngineParagraph* paragraph);
// Types like the touch-up tool: each keystroke an insertion at the caret, written into the page.
// Whatever was typed before a keystroke that did not go in is taken back by the record's undo.
// `refusal` receives the paragraph's reason for a refused keystroke.
enum class Typed { Done, Refused, NotWritten, Lost };
Typed TypeAt(IPdfEngineStructAnalyser* analyser, unsigned id, int index, const QString& keys,
             IPdfEngineParaUndo* record, int* refusal);
// How many keystrokes the analyser read again only the paragraph they wrote (the others read the
// whole page again).
int ReadsAlone(const IPdfEngineStructAnalyser* analyser);
// How many undos and redos the analyser read again only the paragraph they put back.
int RestoresAlone(const IPdfEngineStructAnalyser* analyser);
// How many times the analyser read the whole page.
int WholeReads(const IPdfEngineStructAnalyser* analyser);
// Whether a paragraph's text `got` is `want`, but for hyphens that broke a word at a line end and
// are gone because the word now stands whole on one line.
bool SameBarJoinedHyphens(const QString& got, const QString& want);

// Whether row `ya` of `a` holds the same pixels as row `yb` of `b`, both of one 32-bit format
// (false otherwise): pixel by pixel comparisons of pages skip such rows, most of every page.
bool SamePixelRow(const QImage& a, int ya, const QImage& b, int yb);
// Pixels whose colour differs by more than anti-aliasing does (a channel by more than 40); -1 for
// different sizes.
int PixelsDiffering(const QImage& got, const QImage& want);
// The page as the engine draws it whole at 72 dpi.
QImage DrawWhole(IPdfEnginePage* page);
// Pixels of `b` that differ from `a` outside the given rectangles of `page` (page points, y up,
// each grown by 2 points), both images the page drawn whole as displayed (its crop box turned by
// its rotation); -1 when the sizes differ. `page` may be null when no rectangle is given.
int PixelsChangedOutside(const QImage& a, const QImage& b, const std::vector<PdfRectF>& allowed,
                         const IPdfEnginePage* page);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Library messages containing this text are expected in this test (e.g. for damaged files).
    void AllowMessages(const std::string& fragment = "")
    {
        m_allowAll = fragment.empty();
        m_allowed.push_back(fragment);
    }
    std::vector<std::string> Messages();

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // A PDF whose pages show the given texts (one page each, "Helvetica" 24 pt) at width x height.
    QString MakePdf(const QString& name, const QStringList& pageTexts, int width = 200, int height = 300);
    // A PDF from raw page content streams (one page each).
    QString MakePdfFromContents(const QString& name, const QStringList& contents, int width = 200, int height = 300,
                                const QString& extraHeader = {});
    // One 200 x 300 page whose recording would not end in any time a user waits: a form drawn a
    // thousand times that draws another a thousand times, of a hundred operators that paint nothing.
    QString MakeEndlessPage(const QString& name);
    // A flat tree of `count` pages saying "P1".."Pn" (200 x 300, size and font inherited from the
    // root). The page at index `at` names the catalog as its /Parent (damage its node's /Count does
    // not show), or hangs from a node of its own among the root's pages (sound, but the root's
    // /Count equals its number of kids as if all were pages).
    enum class LongTreeDamage { None, ParentNamesAnotherObject, NodeOfOnePage };
    QString MakeLongTree(const QString& name, int count, int at, LongTreeDamage damage);
    // Three pages S1..S3 (200 x 300). Page 1 carries a link to page 3, a web link and a note with
    // its pop-up; page 3 links back to page 1.
    QString MakeAnnotatedPdf(const QString& name);
    DocPtr Open(const QString& path, const QByteArray& password = {}, int* status = nullptr);
    // The text of each page by pdftotext, trimmed.
    QStringList PageTexts(const QString& path, const QString& password = {});
    // A 1-based page as mutool draws it at that resolution (a fresh PNG in the test's folder).
    QImage MutoolRender(const QString& pdf, int page = 1, int dpi = 72);
    // Every page as mutool draws it at that resolution, one byte string per page (one run of mutool).
    QList<QByteArray> MutoolDrawAll(const QString& pdf, int dpi = 36);
    // A file's first page with the paragraph analyser run over it.
    struct AnalysedPage {
        DocPtr doc;
        Ptr<IPdfEnginePage> page;
        Ptr<IPdfEngineStructAnalyser> analyser;
    };
    AnalysedPage OpenAnalysed(const QString& pdf);
    // The first paragraph whose text starts with `start`; null when none does.
    static IPdfEngineParagraph* Starting(IPdfEngineStructAnalyser* a, const QString& start);
    // Saves `doc` to `path` with a plain creator; 1 on success.
    int Save(IPdfEngineDocument* doc, const QString& path);
    // Saves to `name` in the test's folder and checks the result with qpdf; the path.
    QString SaveChecked(IPdfEngineDocument* doc, const QString& name);

private:
    QTemporaryDir m_dir;
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_allowed;
    bool m_allowAll = false;
    int m_mutoolRenders = 0;
};

} // namespace etest
