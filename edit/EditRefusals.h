#pragma once
// The engine says in English why a paragraph cannot be edited; the user reads it in the interface
// language.

#include <QString>

// The reason in the interface language; a reason the table does not know stays as the engine
// gave it.
QString TranslateEditRefusal(const QString& engineReason);

// The engine's reasons the table knows, as the engine words them ("%1" for a number).
QStringList KnownEditRefusals();

// The message of a refused press on a paragraph: "This text cannot be edited." and the reason.
QString EditRefusalMessage(const QString& engineReason);
