#pragma once
// The faces installed on this machine as the font database reports them: family name, the
// character set of the script it is made for, and the PostScript name of its regular style.

#include <QByteArray>
#include <QString>
#include <vector>

struct InstalledFace {
    QString faceName;
    int charset = 0;
    QString postScriptName;
};

// Every family the font database knows (application fonts included), in its order.
std::vector<InstalledFace> EnumerateInstalledFaces();
// The same families and character sets from the database's list alone: no face is opened, so
// the PostScript names are left empty.
std::vector<InstalledFace> ListInstalledFamilies();

// Name id 6 of a TrueType/OpenType "name" table: the first record in a Windows (UTF-16BE) or
// Macintosh (8-bit) encoding; empty when the table has none or is malformed.
QString PostScriptNameFromNameTable(const QByteArray& table);

// The ANSI code page that matches the user's locale (1252 when nothing particular).
int SystemAnsiCodePage();
