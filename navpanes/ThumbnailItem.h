#pragma once
// One thumbnail: a page of the document as the thumbnails view shows it. The engine page is the
// page view's (the thumbnails share its page objects); rectangles come from the view's viewer.

#include "platform/WinTypes.h"

class CBrxEdt_NavPageThumbnView;
class IPdfEnginePage;
class IDocServices;

class CThumbnailItem {
public:
    CThumbnailItem(CBrxEdt_NavPageThumbnView* view, int index) : m_view(view), m_index(index) {}
    virtual ~CThumbnailItem() = default;
    CThumbnailItem(const CThumbnailItem&) = delete;
    CThumbnailItem& operator=(const CThumbnailItem&) = delete;

    virtual bool IsVisible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    // The engine page, looked up once; null for an item no longer in the view's list.
    virtual IPdfEnginePage* GetPage();
    virtual IDocServices* GetDocServices();
    virtual void GetPageSize(float* width, float* height);
    // which 0: the page picture; 1: the cell (picture and number band). Client pixels.
    virtual void GetRect(CRect* rect, int which) const;
    void GetPageRect(CRect* rect) const { GetRect(rect, 0); }
    // The item's place in the view's list (kept by the view when items come and go).
    int Index() const { return m_index; }
    void SetIndex(int index) { m_index = index; }

private:
    CBrxEdt_NavPageThumbnView* m_view;
    int m_index;
    bool m_visible = false;
};
