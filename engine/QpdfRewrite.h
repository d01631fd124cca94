#pragma once
// The structure pass of the compressor: rewrites a PDF file with object streams and every
// Flate stream compressed again, keeping the file's encryption and passwords.

#include <QString>
#include <functional>

struct QpdfRewriteResult {
    bool ok = false;
    bool cancelled = false;
    QString error;
};

// Reads `source` (opened with the UTF-8 password, empty for none) and writes `target`. `progress`
// gets 0 .. 100 and answers true to stop; a stopped or failed run may leave a partial target,
// which the caller removes.
QpdfRewriteResult QpdfRewriteCompressed(const QString& source, const QByteArray& password, const QString& target,
                                        const std::function<bool(int)>& progress);
