#pragma once
// The account session's fallback store when no keyring answers: a file only its owner may read,
// sealed with AES-256-GCM under a random key kept apart from it. A file that was cut, altered,
// sealed under another key or left readable by others opens as nothing.
#include <QByteArray>
#include <QString>

namespace online {

constexpr int kSessionKeyBytes = 32;

// A fresh random key; empty when the system's random source fails.
QByteArray NewSessionKey();

// nonce, sealed text and tag in one block; empty when key is not kSessionKeyBytes long.
QByteArray SealBytes(const QByteArray& key, const QByteArray& plain);
// False when the block does not open under key (wrong key, any byte changed, cut short).
bool OpenSealedBytes(const QByteArray& key, const QByteArray& sealed, QByteArray& plain);

// Writes bytes to a temporary file beside path with mode 0600 and renames it over path once it
// is complete and flushed. False leaves path as it was.
bool WriteOwnerOnlyFile(const QString& path, const QByteArray& bytes);
// False when path is missing, not a regular file of this user, or readable by group or others.
bool ReadOwnerOnlyFile(const QString& path, QByteArray& bytes);

} // namespace online
