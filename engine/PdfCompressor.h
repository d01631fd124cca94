#pragma once
// The compressor: writes a smaller copy of a PDF file. Used by the compress dialog and, one file
// after another, by the batch tool. A run is InitEnv, then for each file NeedDocPassword,
// OpenDocument, DoOptimze and CloseDocument, then FreeEnv; all calls of one document happen on
// one thread.

#include <QString>

struct VPDCMPSDK_Doc;
using VPDCMPSDK_Document = VPDCMPSDK_Doc*;

// Called with the percentage done (0 to 100) and the caller's context, from the thread that runs
// DoOptimze. A nonzero answer cancels the run as soon as the current object is done.
using VPDCMPSDK_ProgressFn = int (*)(void* context, int percent);

// What DoOptimze returns. 0 is never returned, so a caller can keep 0 for "not run yet".
enum VPDCMPSDK_Status : int {
    kCompressSmaller = 1,        // the output is a smaller rewrite of the source
    kCompressAlreadyCompact = 2, // nothing came out smaller: the output is a copy of the source
    kCompressCancelled = -1,     // stopped on request; nothing was written
    kCompressWriteFailed = -2,   // the output could not be written (folder missing, disk full ...)
    kCompressFailed = -3,        // the document could not be processed
    kCompressBadArguments = -4,  // no document, an empty output path, a level outside 0 .. 3, or the source itself
    kCompressUnverified = -5     // no smaller copy kept the source's pages, text and security: nothing was written
};

// Levels: 0 keeps every pixel; 1, 2 and 3 also bring images above 150, 120 and 96 pixels per inch
// down to that and store them as JPEG at quality 80, 65 and 50 where that makes them smaller.
constexpr int kCompressLevelLossless = 0;
constexpr int kCompressLevelMaximum = 3;

void VPDCMPSDK_InitEnv();
// 1 when the file needs a password to open; 0 otherwise (also when it cannot be read at all).
int VPDCMPSDK_NeedDocPassword(const QString& path);
// Opens the source with the UTF-8 password (null for none). Null when it cannot be opened.
VPDCMPSDK_Document VPDCMPSDK_OpenDocument(const QString& path, const char* utf8Password);
// Writes the compressed copy to `outputPath`, replacing a file there only once the new one is
// complete. `dataFile` is accepted for callers that pass one and is not read. A copy is written only
// when every page of it shows what the source shows (text, and a drawing at low resolution) and it
// keeps the source's encryption, passwords and permissions. Returns a VPDCMPSDK_Status.
int VPDCMPSDK_DoOptimze(VPDCMPSDK_Document doc, const QString& dataFile, const QString& outputPath, int level,
                        VPDCMPSDK_ProgressFn progress, void* context);
// Why the last DoOptimze of this document did not succeed, for the user; empty after a success.
QString VPDCMPSDK_GetLastError(VPDCMPSDK_Document doc);
void VPDCMPSDK_CloseDocument(VPDCMPSDK_Document doc);
void VPDCMPSDK_FreeEnv();
