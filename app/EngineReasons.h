#pragma once
// The engine and the platform layer word their reasons in English, below the language files; the
// layers that show a reason to the user pass it through here to read it in the interface language.

#include <QString>
#include <QStringList>

// The reason in the interface language. A reason whose "%1" stands for another reason (a nested
// cause) has that part translated too; a reason the table does not know stays as it was given.
QString TranslateEngineReason(const QString& reason);

// The reasons the table knows, as the engine and the platform word them ("%1", "%2": what they put
// in).
QStringList KnownEngineReasons();
