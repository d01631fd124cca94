#pragma once
// The name of a document made in memory: the base name when "<folder>/<base>.pdf" is free, else the first
// free "<base>N.pdf" counting from 1.

#include <QString>

QString MakeUntitledName(const QString& folder, const QString& baseName);
