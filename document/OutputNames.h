#pragma once
// Names of the files a tool writes from a source file: pure path rules, shared by the commands of
// an open document and the batch run.

#include <QString>

// The source's extension: the text after the last "." of its file name (not of a folder), empty
// when the name has none or starts with its only ".".
QString SourceExtension(const QString& sourcePath);

// The base name page images are named after: the file name without its extension, leading dots and
// surrounding blanks; "Document" when nothing is left.
QString PageImageBaseName(const QString& sourcePath);

// "<folder><name>_Compressed.pdf" for the source's file name ("_Compressed" before the last dot
// that is not the first character, else at the end); "...Compressed1.pdf", 2 ... when that name is
// taken. Never the source itself; empty when no free name is left.
QString CompressOutputPath(const QString& folder, const QString& sourcePath);
