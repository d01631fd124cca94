#pragma once
// The document's bookmarks (outline), read side: a snapshot of the tree as it was when
// IPdfEngineDocument::GetOutline was called.

#include "engine/PdfDocument.h"

#include <QString>

class IPdfEngineBookmark {
public:
    // The title as shown (may be empty).
    virtual QString GetTitle() const = 0;
    // 1 with the 0-based page the bookmark goes to; 0 (page -1) when it goes to no page of this
    // document (a web address, a missing or broken destination).
    virtual int GetDestPage(int* page) const = 0;

protected:
    virtual ~IPdfEngineBookmark() = default;
};

class IPdfEngineOutline {
public:
    virtual void Release() = 0;
    // The first child of `parent`; a null parent gives the first top-level bookmark. Null when none.
    virtual IPdfEngineBookmark* GetFirstChild(IPdfEngineBookmark* parent) const = 0;
    // The bookmark after `item` under the same parent, or null.
    virtual IPdfEngineBookmark* GetNextSibling(IPdfEngineBookmark* item) const = 0;

protected:
    virtual ~IPdfEngineOutline() = default;
};
