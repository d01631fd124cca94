#pragma once
// What a link may open. A link's target is outside input: a web address is followed only when it
// is a well-formed http or https address, and a file only when it is a PDF document, which opens
// in this program; nothing is ever opened by association or run. The same checks judge the
// targets a user types into the link dialog.

#include <QByteArray>
#include <QString>
#include <QUrl>

constexpr int kMaxWebAddressBytes = 2048;

struct WebAddressVerdict {
    enum Kind {
        Empty,   // no address: nothing happens
        Ignored, // mailto: nothing happens, without a message
        Open,    // ask, then open `url`
        Refused  // say `reason`, open nothing
    } kind = Empty;
    QUrl url;
    // The address as the prompt shows it: the host in its ASCII form, the rest as written.
    QString shown;
    QString reason;
};

// Judges a link's web address (the bytes of its action, meant to be UTF-8).
WebAddressVerdict JudgeWebAddress(const QByteArray& utf8);

struct LaunchVerdict {
    enum Kind {
        Empty,         // no file: nothing happens
        OpenInProgram, // ask, then open `path` (a PDF document) as a document of this program
        ShowFolder,    // ask, then show the folder that holds `path` (an ordinary file, not a PDF)
        Refused        // say `reason`, open nothing
    } kind = Empty;
    QString path;
    QString reason;
};

// Judges the file a link launches. Symbolic links are judged by what they point to.
LaunchVerdict JudgeLaunchFile(const QString& path);

// The message of a refusal: the first line says nothing was opened, the second why.
QString LinkRefusalText(const QString& reason);
