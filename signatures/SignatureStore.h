#pragma once
// The signatures a user made: up to five one-page PDF files 1.pdf (the newest) to 5.pdf in the
// "PlaceSign" folder of the program's application data. There is no index: the names carry the
// order, and only those five names count (other files in the folder are left alone).

#include "engine/EngineHandles.h"

#include <QImage>
#include <QString>
#include <array>

class IPdfEngineBitmap;

class CSignatureStore {
public:
    static constexpr int kMaxSignatures = 5;

    // Where a test wants the failure of an addition to happen.
    enum class FailAt { Nothing, Write, ReadBack, Move };

    struct Listing {
        std::array<QString, kMaxSignatures> files; // full paths; slot 0 is the newest
        int count = 0;                             // files holding a file
    };

    // The store in `folder`; the default is "PlaceSign" in the application-data folder.
    explicit CSignatureStore(const QString& folder = {});

    // The folder, made when missing; empty when it cannot be had.
    QString Folder() const;
    Listing List() const;
    // The newest signature's file, or empty when there is none.
    QString Newest() const;
    // Writes a signature made from the picture as the new 1.pdf; the others move up one number
    // and the sixth goes. The new file is written and read back before anything is renamed, and
    // every rename is undone when a later step fails: a failure leaves the folder as it was.
    // Returns the new file's path, or empty with the reason in `error`.
    QString Add(const QImage& picture, QString* error);

    void InjectFailureForTesting(FailAt at) { m_failAt = at; }

private:
    QString m_folder;
    FailAt m_failAt = FailAt::Nothing;
};

// Page 1 of a signature file drawn into a new engine bitmap of width x height pixels (the page
// fitted in, proportions kept, centred on a transparent ground). Null when the file cannot be
// read or has no page.
EngineRef<IPdfEngineBitmap> RenderSignaturePreview(const QString& path, int width, int height);
