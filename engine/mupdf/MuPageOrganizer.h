/*
 * Declares the page edits behind the engine's organizer interface, bound at construction to one
 * MuDocument that cannot be swapped later.
 */
#pragma once
#include "engine/PdfPageOrganizer.h"

class MuDocument;

class MuPageOrganizer final : public IPdfEnginePageOrganizer {
public:
    explicit MuPageOrganizer(MuDocument& doc) : m_doc(doc) {}
    /* The object frees itself, so it must come from plain new, and nothing may use it after this
       call. */
    void Release() override { delete this; }
    int DeletePages(int index, int count) override;
    int InsertPages(int index, IPdfEngineDocument* source, const int* indices, int count) override;
    int ReplacePages(int index, int oldCount, IPdfEngineDocument* source, const int* indices, int count) override;
    int ExtractPages(const int* indices, int count, IPdfEngineDocument* target) override;
    int MovePages(int destination, const int* indices, int count) override;
    int SetRotation(int index, int rotation) override;
    int SetFirstBox(int index, const PdfRectF& box) override;
    int SetCropBox(int index, const PdfRectF& box) override;

private:
    /* Borrowed, not owned: Release leaves the document alone, and it must outlive the organizer's
       use of it. */
    MuDocument& m_doc;
};
