#pragma once
// Bytes of a private format on the system clipboard (a custom MIME type). What comes back is
// outside input: any program may put data of the format on the clipboard.

#include <QByteArray>
#include <QString>

// Replaces the clipboard's contents with the bytes under the MIME type. false when there is no
// clipboard to reach or it does not hold the data afterwards.
bool SetClipboardBytes(const QString& mimeType, const QByteArray& bytes);

// The bytes of the MIME type. false when the clipboard cannot be reached, holds nothing of the
// type, or holds more than maxBytes (then out stays empty).
bool GetClipboardBytes(const QString& mimeType, qsizetype maxBytes, QByteArray* out);
