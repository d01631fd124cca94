#pragma once
// A read-only window onto a page view for printing and print preview: the document, pages, current page and
// its visible part, path, windows, printer, page labels and the print permission. The null host answers every
// query with an empty value.

#include "engine/EngineTypes.h"
#include "engine/PdfPermissions.h"

#include <QString>

class IPdfEngineDocument;
class CWnd;
class CBrxEdt_PDFView;

class IViewHost {
public:
    virtual ~IViewHost() = default;
    virtual IPdfEngineDocument* GetEngineDocument() = 0;
    virtual void GetPrinterName(QString* name) = 0;
    virtual CWnd* GetViewWindow() = 0;
    virtual int GetCurrentPage() = 0;
    // The page's rectangle in view pixels (left, top, right, bottom in the float fields).
    virtual void GetPageRect(PdfRectF* rect, int page) = 0;
    virtual void GetPathName(QString* path) = 0;
    virtual int GetPageLayout(int* option) = 0;
    virtual int GetViewRotation() = 0;
    virtual int HasView() = 0;
    // 0-based page of a label; -1 when the text is no label.
    virtual int FindPageLabel(const QString& label) = 0;
    virtual int HasPageLabels() = 0;
    virtual int CanPrint() = 0;
    // How the document may be printed: by its permission word, or fully with owner access.
    virtual PdfPrintRight GetPrintRight() = 0;
    // The part of the page visible in the view, in page points (origin bottom left).
    virtual void GetVisiblePageRect(PdfRectF* rect, int page) = 0;
};

class CBrxEdtNullViewHost : public IViewHost {
public:
    IPdfEngineDocument* GetEngineDocument() override { return nullptr; }
    void GetPrinterName(QString* name) override { name->clear(); }
    CWnd* GetViewWindow() override { return nullptr; }
    int GetCurrentPage() override { return 0; }
    void GetPageRect(PdfRectF* rect, int) override { *rect = PdfRectF{}; }
    void GetPathName(QString* path) override { path->clear(); }
    int GetPageLayout(int* option) override
    {
        if (option)
            *option = 0;
        return 0;
    }
    int GetViewRotation() override { return 0; }
    int HasView() override { return 0; }
    int FindPageLabel(const QString&) override { return 0; }
    int HasPageLabels() override { return 0; }
    int CanPrint() override { return 0; }
    PdfPrintRight GetPrintRight() override { return PdfPrintRight::None; }
    void GetVisiblePageRect(PdfRectF* rect, int) override { *rect = PdfRectF{}; }
};

class CBrxEdtViewHost : public CBrxEdtNullViewHost {
public:
    explicit CBrxEdtViewHost(CBrxEdt_PDFView* view) : m_view(view) {}
    IPdfEngineDocument* GetEngineDocument() override;
    void GetPrinterName(QString* name) override;
    CWnd* GetViewWindow() override;
    int GetCurrentPage() override;
    void GetPageRect(PdfRectF* rect, int page) override;
    void GetPathName(QString* path) override;
    int GetPageLayout(int* option) override;
    int GetViewRotation() override;
    int HasView() override { return 1; }
    int FindPageLabel(const QString&) override { return -1; }
    void GetVisiblePageRect(PdfRectF* rect, int page) override;
    // Printing is allowed by the permission word, or by owner access (a permission password lifts it too).
    int CanPrint() override;
    PdfPrintRight GetPrintRight() override;

private:
    CBrxEdt_PDFView* m_view;
};

// "px", "in", "cm", "pica", "mm" for the unit codes 0 to 4; empty for any other code.
void GetUnitName(QString* name, int unit);
