#pragma once
// Helpers shared by the tests: fixture paths, temporary folders and running external checkers.

#include "platform/LockReports.h"
#include "tests/common/ProcessRun.h"

#include <QImage>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace vtest {

// Path of a file under tests/fixtures.
QString Fixture(const QString& name);
// The build folder of the test program (the skins and language files under bin/). Only this
// file's source names it, so that the test programs compile alike in every build folder.
QString BuildDir();

// TRUE when the program can be found on PATH. A missing one also fails the running test: the
// tools the tests judge with are installed with the tests (scripts/install-deps.sh --test), so
// a test never passes by skipping what it should have checked.
bool HaveTool(const QString& program);

// The lock check made strict, as the driver runs it, for as long as this lives: once a page of a
// document was recorded, any plain request of the window thread for it outside a call-off is a
// report, whether or not a recording happens to be under way at that moment.
class StrictLockCheck {
public:
    StrictLockCheck() { vorel::lockcheck::SetStrict(true); }
    ~StrictLockCheck() { vorel::lockcheck::SetStrict(false); }
    StrictLockCheck(const StrictLockCheck&) = delete;
    StrictLockCheck& operator=(const StrictLockCheck&) = delete;
};

// A stand-in for a system program (the mail client, the print queue's submit program): a shell
// script of that name in a folder of its own, first on PATH while it lives; PATH as it was after.
class PathStub {
public:
    PathStub(const QString& name, const QByteArray& script);
    ~PathStub();
    PathStub(const PathStub&) = delete;
    PathStub& operator=(const PathStub&) = delete;
    // Whether the script was written and made executable.
    bool IsReady() const { return m_ready; }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
    bool m_ready = false;
};

// Where a test keeps a screenshot for people to look at: a temporary folder of this test run,
// kept after it when VOREL_KEEP_SHOTS is set (its path is printed once).
QString ShotPath(const QString& fileName);

// How long a wait for a condition (a page drawn, a search ended, a window shown) may last before it
// counts as a hang: below the test's own limit (300 s), far beyond what the work takes on a loaded
// machine.
constexpr int kHangLimitMs = 60000;

// Turns the event loop until done() holds, resting a few milliseconds between checks so that the
// workers and servers waited for get the cores; ms only stops a hang (or is the length of a pause
// when done() never holds). done()'s last answer.
bool WaitUntil(const std::function<bool()>& done, int ms = kHangLimitMs);

// Lets queued events and posted messages run until none are left (bounded).
void ProcessEvents(int rounds = 10);

// Page `index` (0-based) rendered by mutool at `dpi`, turned by `rotate` degrees (a PNG in `dir`);
// null when mutool fails, or with `despiteErrors` only when it drew nothing (a damaged page is
// then drawn as far as mutool draws it).
QImage MutoolRender(const QTemporaryDir& dir, const QString& pdf, int index, double dpi, int rotate = 0,
                    bool despiteErrors = false);

// The pictures `pdfimages -list` lists in a file (opened with `password` as the user's): the page
// (1-based) each is drawn on, its size in pixels and its resolution there.
struct ListedImage {
    int page = 0;
    int width = 0, height = 0;
    int xPpi = 0, yPpi = 0;
};
std::vector<ListedImage> ListedImages(const QString& pdf, const QString& password = {});

// Largest channel difference, and the share of pixels differing by more than `tolerance`; both at
// their worst for images of different sizes. With `slack`, a pixel differs by how far it lies
// outside the values the other image shows within that many pixels of it, each image against the
// other: drawings placed a fraction of a pixel apart (anti-aliased edges) match, what one image
// lacks does not.
struct ImageDiff {
    int maxDiff = 255;
    double overTolerance = 1.0;
};
ImageDiff CompareImages(const QImage& a, const QImage& b, int tolerance, int slack = 0);

// The page dictionaries of a file in page order, as qpdf's JSON shows them.
QJsonArray QpdfPageObjects(const QString& path);
// One page box of every page as qpdf reads it ("36 36 576 756"), empty where a page has none.
QStringList QpdfPageBoxes(const QString& path, const QString& key);
// The names of a file's embedded files in the order qpdf lists them; empty when qpdf fails.
QStringList QpdfAttachmentNames(const QString& path);

// Writes the bytes to a new file at path; the path, empty when it could not be written.
QString WriteTestFile(const QString& path, const QByteArray& bytes);
// A PDF that `mutool create` makes at path with one page per description (its %% lines, then
// content, as `mutool create` reads them); false when it could not be made.
bool MakeMutoolPdf(const QString& path, const QList<QByteArray>& pages);

// The East Asian face the tests use (Droid Sans Fallback, fonts-droid-fallback), added to the
// toolkit's fonts from its file so that a test that needs it chooses it itself; its family, empty
// when the file could not be added.
QString UseEastAsianTestFace();

} // namespace vtest
