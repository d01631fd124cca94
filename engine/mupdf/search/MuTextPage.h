#pragma once
// The text page over the library's structured text: read once by Prepare under the document lock
// into a MuTextIndex, then answered from that index without touching the document again.

#include "engine/PdfTextPage.h"
#include "engine/mupdf/search/MuTextIndex.h"
#include <vector>

class MuPage;

class MuTextPage final : public IPdfEngineTextPage {
public:
    explicit MuTextPage(MuPage& page);

    void Release() override;
    int Prepare() override;
    int PrepareAside(const std::atomic<int>* stop) override;
    int IsPrepared() const override { return m_prepared ? 1 : 0; }
    int GetCharCount() const override { return m_index.Count(); }
    QString GetText(int start, int end) const override;
    QString GetTextAt(int index, int count) const override;
    int GetCharBox(int index, PdfRectF* box) const override;
    int GetRangeRectCount(int start, int end) override;
    int GetRangeRect(int i, PdfRectF* rect) const override;
    int GetCharIndexAtPos(const PdfPointF& point, float toleranceX, float toleranceY) const override;
    int GetWordBoundary(int index, int direction) const override;
    int FindFirst(const QString& text, int flags, int direction) override;
    int FindNext() override;
    int FindPrev() override;
    int GetHitRectCount() const override { return int(m_hitRects.size()); }
    int GetHitRect(int i, PdfRectF* rect) const override;
    int GetHitCharIndex() const override;

    const MuTextIndex& Index() const { return m_index; }

private:
    ~MuTextPage() override;
    void SetCursor(int cursor);
    void Take(MuTextIndex index);

    MuPage& m_page;
    bool m_prepared = false;
    MuTextIndex m_index;
    std::vector<PdfRectF> m_rangeRects;
    std::vector<MuTextIndex::Match> m_matches;
    int m_cursor = -1; // index into m_matches; -1 / size() stand before / after them
    std::vector<PdfRectF> m_hitRects;
};

// Maker registered with the page (MuPageExtensions).
IPdfEngineTextPage* MuNewTextPage(MuPage& page);
