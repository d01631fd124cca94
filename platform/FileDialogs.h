#pragma once
// Modal open and save file dialogs. Qt's own dialog is used (not the desktop's), so it behaves the
// same everywhere and scripted runs can answer it like any other dialog.

#include <QString>
#include <QStringList>

class QWidget;

// The chosen file, or empty when cancelled. `filter` in Qt's form: "Images (*.png *.jpg);;All (*)".
QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& filter);
// Several existing files (empty when cancelled).
QStringList AskOpenFileNames(QWidget* parent, const QString& caption, const QString& filter);
// The save dialog asks before replacing an existing file.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& proposedName, const QString& filter);
