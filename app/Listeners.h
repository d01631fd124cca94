#pragma once
// The listener interfaces of the notification hub. Listeners register with the application
// services and are called back synchronously, in registration order, on the calling thread.
// Every operation has an empty default, so a listener overrides only what it needs.

#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

#include <QString>

#include <vector>

class IDocServices;
class IPdfEngineDocument;

// Page operations of a document. Every call passes the document whose pages change; observers
// compare it with their own. "Before" calls come before the engine changes the document, "after"
// calls once it has changed.
class IPDFDocObserver {
public:
    virtual ~IPDFDocObserver() = default;
    virtual void OnBeforeInsertPages(IDocServices* doc, int index, int count) {}
    virtual void OnAfterInsertPages(IDocServices* doc, int index, int count) {}
    virtual void OnBeforeDeletePages(IDocServices* doc, int first, int count) {}
    virtual void OnAfterDeletePages(IDocServices* doc, int first, int count) {}
    virtual void OnBeforeReplacePages(IDocServices* doc, int first, IPdfEngineDocument* source,
                                      const std::vector<int>& sourcePages)
    {
    }
    virtual void OnAfterReplacePages(IDocServices* doc, int first, IPdfEngineDocument* source,
                                     const std::vector<int>& sourcePages)
    {
    }
    virtual void OnBeforeRotatePage(IDocServices* doc, int page, int quarterTurns) {}
    virtual void OnAfterRotatePage(IDocServices* doc, int page, int quarterTurns) {}
    virtual void OnBeforeSetPageBoxes(IDocServices* doc, int page, const PdfRectF* first, const PdfRectF* second) {}
    virtual void OnAfterSetPageBoxes(IDocServices* doc, int page, const PdfRectF* first, const PdfRectF* second) {}
    virtual void OnBeforeExtractPages(IDocServices* doc, const std::vector<int>& pages, IPdfEngineDocument* target) {}
    virtual void OnAfterExtractPages(IDocServices* doc, const std::vector<int>& pages, IPdfEngineDocument* target) {}
    virtual void OnBeforeMovePages(IDocServices* doc, int destination, const std::vector<int>& pages) {}
    virtual void OnAfterMovePages(IDocServices* doc, int destination, const std::vector<int>& pages) {}
    // Stands for the after-call when the engine refused an operation whose before-call was sent:
    // the pages are meant to be as they were. An observer that let go of something on the
    // before-call takes the document's pages again as they stand.
    virtual void OnPageOperationRefused(IDocServices* doc) {}
};

// Current page and page-design stamping.
class IPageEventSink {
public:
    virtual ~IPageEventSink() = default;
    virtual void OnCurrentPageChanged(int page) {}
    virtual void OnPagesStamped(IDocServices* doc, const std::vector<int>& pages) {}
};

// A document being activated, deactivated, closed or saved.
class IDocEventSink {
public:
    virtual ~IDocEventSink() = default;
    virtual void OnDocumentActivated(IDocServices* doc) {}
    virtual void OnDocumentDeactivated(IDocServices* doc) {}
    virtual void OnDocumentClosing(IDocServices* doc) {}
    virtual void OnBeforeSave(IDocServices* doc) {}
    virtual void OnAfterSave(IDocServices* doc) {}
};

// Format commands of the text bar.
class ITextFormatSink {
public:
    virtual ~ITextFormatSink() = default;
    virtual void SetFont(int fontIndex) {}
    virtual void SetFontSize(float points) {}
    virtual void SetAlignment(int alignment) {} // 0 left, 1 centre, 2 right, 3 justify
    virtual void SetItalic(int on) {}
    virtual void SetBold(int on) {}
    virtual void SetUnderline(int on) {}
    virtual void SetTextColor(COLORREF color) {}
    virtual void SetScript(int mode) {} // 0 normal, 1 superscript, 2 subscript
};

// The signature file chosen in the signature list.
class ISignatureFileSink {
public:
    virtual ~ISignatureFileSink() = default;
    virtual void OnSignatureFileChosen(const QString& path) {}
};
