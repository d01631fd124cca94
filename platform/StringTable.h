#pragma once
// The built-in string table in two forms: the numbered text files (<strings><s id="...">text</s>)
// the build writes, and the compact table it makes of them and compiles in, which the program
// reads at start without an XML reader (tens of instructions a string instead of thousands).
// Only Qt Core: the build's resource generator uses the same code to write the table.

#include <QByteArray>
#include <QString>

#include <map>

using StringTableMap = std::map<unsigned, QString>;

// Adds the <s id="..."> texts of one numbered strings file to `out` (a later id replaces an
// earlier one). False with `error` set when the file is not well-formed XML.
bool ReadStringsXml(const QByteArray& xml, StringTableMap& out, QString* error = nullptr);

// The compact form of `strings`.
QByteArray WriteStringTable(const StringTableMap& strings);
// Adds the texts of a compact table to `out`; false (and `out` as it was) when `bytes` is not a
// whole table of this form.
bool ReadStringTable(const QByteArray& bytes, StringTableMap& out);
