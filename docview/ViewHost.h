#pragma once
// A read-only window onto a page view for printing and print preview: the document, pages, current page and
// its visible part, path, windows, printer, page labels and the print permission. The null host answers every
// query with an empty value.

#include "engine/EngineTypes.h"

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
    virtual int IsPrintCurrentView() = 0;
    virtual void GetPathName(QString* path) = 0;
    virtual int GetPageLayout(int* option) = 0;
    virtual int GetViewRotation() = 0;
    virtual int Reserved2(int, int) = 0;
    virtual int Reserved3(int) = 0;
    virtual void OnBeforePrint() = 0;
    virtual void OnAfterPrint() = 0;
    virtual void Reserved6() = 0;
    virtual int Reserved7() = 0;
    virtual int HasView() = 0;
    virtual int Reserved8(int, int) = 0;
    virtual void Reserved9(int) = 0;
    virtual void Reserved10(int) = 0;
    virtual void GetPageLabel(QString* label, int page) = 0;
    // 0-based page of a label; -1 when the text is no label.
    virtual int FindPageLabel(const QString& label) = 0;
    virtual int HasPageLabels() = 0;
    virtual CWnd* GetMainWindow() = 0;
    virtual int CanPrint() = 0;
    virtual int Reserved14(int, int, int) = 0;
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
    int IsPrintCurrentView() override { return 0; }
    void GetPathName(QString* path) override { path->clear(); }
    int GetPageLayout(int* option) override
    {
        if (option)
            *option = 0;
        return 0;
    }
    int GetViewRotation() override { return 0; }
    int Reserved2(int, int) override { return 0; }
    int Reserved3(int) override { return -1; }
    void OnBeforePrint() override {}
    void OnAfterPrint() override {}
    void Reserved6() override {}
    int Reserved7() override { return 0; }
    int HasView() override { return 0; }
    int Reserved8(int, int) override { return 1; }
    void Reserved9(int) override {}
    void Reserved10(int) override {}
    void GetPageLabel(QString* label, int) override { label->clear(); }
    int FindPageLabel(const QString&) override { return 0; }
    int HasPageLabels() override { return 0; }
    CWnd* GetMainWindow() override { return nullptr; }
    int CanPrint() override { return 0; }
    int Reserved14(int, int, int) override { return -1; }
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
    int Reserved3(int) override { return 0; }
    int HasView() override { return 1; }
    int Reserved8(int, int) override { return 0; }
    int FindPageLabel(const QString&) override { return -1; }
    CWnd* GetMainWindow() override;
    void GetVisiblePageRect(PdfRectF* rect, int page) override;
    // Printing is allowed by the permission word, or by owner access (a permission password lifts it too).
    int CanPrint() override;

private:
    CBrxEdt_PDFView* m_view;
};

// "px", "in", "cm", "pica", "mm" for the unit codes 0 to 4; empty for any other code.
void GetUnitName(QString* name, int unit);
