// The "Base" sink's routing by owner name and its hit-test order, and the blinking caret's
// phases and repaint area.
#include "InputTestSupport.h"

#include "docview/BaseViewEventSink.h"
#include "docview/PageHitItem.h"
#include "docview/TextCaret.h"

using namespace inputtest;

namespace {

// Stands in for a real sink and records what the base sink passes on. `hit` is the object its hit
// test reports, null meaning it finds nothing. The name is kept as a bare pointer, so it must
// outlive the sink; the tests pass string literals.
class RecordingSink : public IViewEventSink {
public:
    RecordingSink(const char* name, void* hit) : m_name(name), m_hit(hit) {}
    const char* GetName() const override { return m_name; }
    // Counts the call even on a miss, but writes `owner` only on a hit, so a miss leaves the
    // caller's string as it was.
    void* HitTest(CBrxEdtPage*, CPoint, QString* owner) override
    {
        ++hitTests;
        if (m_hit && owner)
            *owner = QString::fromLatin1(m_name);
        return m_hit;
    }
    // Answers with the running count, so one result shows both that the press arrived and how many
    // came before it.
    int OnLButtonDown(CBrxEdtPage*, ISelItem*, UINT, CPoint) override { return ++presses; }
    int OnMouseWheel(CBrxEdtPage*, ISelItem*, UINT, short delta, CPoint) override { return lastDelta = delta; }
    int hitTests = 0;
    int presses = 0;
    int lastDelta = 0;

private:
    const char* m_name;
    void* m_hit;
};

TEST(BaseSink, RoutesByOwnerNameIgnoringCaseAndAsksAnnotBeforeTextLink)
{
    doctest::TestApp app;
    CBrxEdtAnnotLinkEventChain base(&app);
    int annotObject = 0, linkObject = 0;
    RecordingSink link("TextLink", &linkObject);
    RecordingSink annot("Annot", nullptr);
    app.RegisterViewEventSink(&base);
    app.RegisterViewEventSink(&link);

    // Without an "Annot" sink the link sink answers.
    QString owner;
    EXPECT_EQ(base.HitTest(nullptr, CPoint(1, 1), &owner), &linkObject);
    EXPECT_EQ(owner, QStringLiteral("TextLink"));
    app.RegisterViewEventSink(&annot);
    EXPECT_EQ(base.HitTest(nullptr, CPoint(1, 1), &owner), &linkObject); // "Annot" found nothing
    // The result above would be the same had "Annot" been skipped; only this count shows it was
    // asked, although it was registered after the link sink.
    EXPECT_EQ(annot.hitTests, 1);

    const struct {
        const char* owner;
        int want;
    } cases[] = {{"annot", 1}, {"ANNOT", 2}, {"ImgObj", 0}, {"Base", 0}};
    // The first two spellings reach the same sink, so its count goes 1, then 2. No sink named
    // "ImgObj" is registered, hence 0.
    for (const auto& c : cases) {
        CPageViewHitItem item(&annotObject, nullptr, QString::fromLatin1(c.owner));
        EXPECT_EQ(base.OnLButtonDown(nullptr, &item, 0, CPoint()), c.want) << c.owner;
    }
    CPageViewHitItem item(&annotObject, nullptr, QStringLiteral("Annot"));
    EXPECT_EQ(base.OnMouseWheel(nullptr, &item, 0, -120, CPoint()), -120);
    // RecordingSink does not override the button-up handler, so the inherited answer comes back.
    EXPECT_EQ(base.OnLButtonUp(nullptr, &item, 0, CPoint()), 0); // the owner does not take it
    EXPECT_EQ(base.OnLButtonDown(nullptr, nullptr, 0, CPoint()), 0);
    // `app` was declared first and is destroyed last, so this call has to come while the sinks on
    // the stack still exist.
    app.ReleaseAll();
}

class Caret : public InputFixture {};

TEST_F(Caret, StartsVisibleBlinksAndStopsErased)
{
    Open({{QStringLiteral("caret")}});
    CBrxEdtPage* page = view->GetPage(0);
    CBrxEdtSelRectTracker caret;
    // Page points with y growing upwards: 370 is the top end and 355 the bottom, around the first
    // line's baseline at 360.
    caret.Start(page, PdfPointF{20, 370}, PdfPointF{20, 355});
    EXPECT_TRUE(caret.IsVisible());
    EXPECT_TRUE(caret.IsBlinking());
    const QRect area = caret.CaretArea();
    const CPoint top = page->PageToDevice(PdfPointF{20, 370});
    EXPECT_TRUE(area.contains(QPoint(top.x, top.y)));
    // Flipping the phase by hand spares the test from waiting for a blink.
    caret.Toggle();
    EXPECT_FALSE(caret.IsVisible());
    caret.Toggle();
    EXPECT_TRUE(caret.IsVisible());
    // A new start moves the caret at once and shows it.
    caret.Toggle();
    // The toggle before this left the caret hidden, so being visible afterwards proves that Start
    // resets the phase.
    caret.Start(page, PdfPointF{60, 370}, PdfPointF{60, 355});
    EXPECT_TRUE(caret.IsVisible());
    EXPECT_GT(caret.CaretArea().left(), area.left());
    caret.Stop();
    EXPECT_FALSE(caret.IsVisible());
    EXPECT_FALSE(caret.IsBlinking());

    // Coinciding points still repaint a 2 x 2 area; a page without a view leaves the caret off.
    caret.Start(page, PdfPointF{40, 300}, PdfPointF{40, 300});
    EXPECT_EQ(caret.CaretArea().size(), QSize(2, 2));
    CBrxEdtViewPage orphan(doc.get());
    // A fresh tracker, because `caret` is still running from the start above and could not show
    // that this one never came on.
    CBrxEdtSelRectTracker off;
    off.Start(&orphan, PdfPointF{1, 1}, PdfPointF{1, 2});
    EXPECT_FALSE(off.IsVisible());
    EXPECT_FALSE(off.IsBlinking());
}

} // namespace
