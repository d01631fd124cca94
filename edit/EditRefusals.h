#pragma once
// The engine says in English why a paragraph cannot be edited; the user reads it in the interface
// language.

#include <QString>

// The message of a refused press on a paragraph: "This text cannot be edited." and the reason.
QString EditRefusalMessage(const QString& engineReason);
