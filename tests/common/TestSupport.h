#pragma once
// Helpers shared by the tests: fixture paths, temporary folders and running external checkers.

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace vtest {

// Path of a file under tests/fixtures.
QString Fixture(const QString& name);
// The build folder of the test program (the skins and language files under bin/). Only this
// file's source names it, so that the test programs compile alike in every build folder.
QString BuildDir();

struct ProcessResult {
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs an external program (qpdf, pdftotext, mutool ...) and waits for it, at most 60 s.
ProcessResult RunTool(const QString& program, const QStringList& args);
// TRUE when the program can be found on PATH.
bool HaveTool(const QString& program);

// Where a test keeps a screenshot for people to look at: a temporary folder of this test run,
// kept after it when VOREL_KEEP_SHOTS is set (its path is printed once).
QString ShotPath(const QString& fileName);

// Lets queued events and posted messages run until none are left (bounded).
void ProcessEvents(int rounds = 10);

// The page dictionaries of a file in page order, as qpdf's JSON shows them.
QJsonArray QpdfPageObjects(const QString& path);
// One page box of every page as qpdf reads it ("36 36 576 756"), empty where a page has none.
QStringList QpdfPageBoxes(const QString& path, const QString& key);
// The names of a file's embedded files in the order qpdf lists them; empty when qpdf fails.
QStringList QpdfAttachmentNames(const QString& path);

// Writes the bytes to a new file at path; the path, empty when it could not be written.
QString WriteTestFile(const QString& path, const QByteArray& bytes);

} // namespace vtest
