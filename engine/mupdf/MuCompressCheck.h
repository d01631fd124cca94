#pragma once
// The compressor's check of a candidate copy against its source, before the copy is offered:
// the same security (method, keys, passwords and permissions), the same number of pages, and
// every page with the same text and drawn alike at a low resolution. A page whose drawing inputs
// are equal object for object to the source page's (MuPageInputs.h) is alike without drawing.

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

struct CompressCheckResult {
    bool passed = false;
    bool cancelled = false;
    QString why;                 // for the user, when not passed
    std::vector<int> drawnPages; // the pages (from 0) whose inputs differ: drawn and read to compare
};

// Both files are opened afresh with the UTF-8 password (empty for none). `step`(done, total)
// answers true to stop. Pages are checked on several threads; the engine must be loaded.
CompressCheckResult CheckCompressedCopy(const QString& source, const QString& candidate, const QByteArray& password,
                                        const std::function<bool(int, int)>& step);
