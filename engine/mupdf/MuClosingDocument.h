#pragma once
// What a closing document lets go of on the disposal thread (MuListDisposal.h): its pages' object
// models and then the library document itself. A page the touch-up tool read holds an object per
// text run, picture and path (100,000 runs: a fifth of a second of frees), which the window thread
// should not pay at a tab's close.
//
// What each held library object needs there:
// - the models' pictures (fz_image, with their masks, colour spaces and compressed data, the only
//   library objects a model holds: its fonts are read only while it is parsed): an engine context
//   (its colour spaces' profiles are freed with them), and the document's store entered, where
//   the pictures' decoded tiles are kept under them (a drop that leaves the store alone holding a
//   picture takes its tiles out of the thread's store). They refer to nothing of the document.
// - the library document: after everything that refers to it (its pages and page dictionaries,
//   dropped by the close under the document's lock before it hands the document over), in its
//   store, whose items keyed by its objects leave first (mu::DropPdfDocument). Nothing else holds
//   it: the document's lock goes with the closing MuDocument.
// The counts are the library's, under its own lock; nothing here takes a document's lock.

#include "engine/mupdf/MuPdf.h"
#include "engine/mupdf/MuStore.h"
#include "engine/mupdf/objects/MuPageModel.h"

#include <memory>
#include <vector>

namespace mu {

struct ClosingDocument {
    std::shared_ptr<Store> store;
    std::vector<std::unique_ptr<mupm::Model>> models;
    pdf_document* doc = nullptr; // one reference, handed over
    bool giveBackMemory = false; // a file read from disk: see GiveBackFreedMemory
};

// Drops `closing` on the disposal thread: the models, then the document, in its store; then lets
// go of the store's items and gives the freed memory back.
void DisposeClosingDocument(ClosingDocument closing);

} // namespace mu
