#pragma once
// The resource files written by name (dialogs/<IDD_...>.xml, menus/<IDR_...>.xml, strings/*.xml,
// accelerators.xml, cursors/cursors.xml): checked against the names of ids/*.xml and copied with
// every name replaced by its number, the form the program and the language files read.

#include <QDir>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct NamedId {
    QString kind, name, file;
    int id = 0;
    QStringList dialogs;  // a control's dialog templates, by name
    bool runtime = false; // a control made by its dialog's code, not by the template
};

struct NumberedFile {
    QString path; // below the numbered folder: "dialogs/555.xml", "strings/annot.xml"
    QByteArray text;
};

// Checks every resource file of `resources` against `ids` and returns its numbered copy; on the
// first fault returns false with `error` naming the file, the line and the name or number.
bool NumberResourceFiles(const QDir& resources, const QList<NamedId>& ids, QList<NumberedFile>& out, QString& error);
