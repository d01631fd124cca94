#pragma once
// The "VorelPDFXML" clipboard format for page objects: UTF-8 XML followed by one zero byte, under
// its own MIME type. Clipboard data comes from any program: reading caps the size and parsing is
// left to the engine's checked reader.

#include <QByteArray>

namespace objclip {

// Largest clipboard payload read or written (images travel inline).
constexpr qsizetype kMaxBytes = 64 << 20;

// true when the data is on the clipboard.
bool Write(const QByteArray& xml);
// The XML without the trailing zero; empty when there is none, or too much.
QByteArray Read();
bool HasData();

} // namespace objclip
