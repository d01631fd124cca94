// Signatures on the user's side: the placed size and handle geometry (tables), the pictures
// drawn offscreen for typed and drawn signatures, the new-signature dialog's Apply without ever
// being shown, and the signature list over a real store.
#include "tests/common/TestSupport.h"

#include "engine/PdfEngine.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"
#include "signatures/PlaceSignDlg.h"
#include "signatures/SignListPane.h"
#include "signatures/SignatureGeometry.h"
#include "signatures/SignaturePictures.h"
#include "signatures/SignatureStore.h"

#include <QDir>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int DarkPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qAlpha(c) > 128 && qGray(c) < 80)
                ++n;
        }
    return n;
}

TEST(SignatureGeometryTest, PlacedSizeIsHalfThePageWithTheLargerSideAtMost200)
{
    const struct {
        float w, h;
        QSize placed;
    } cases[] = {
        {600, 300, {200, 100}}, {300, 600, {100, 200}}, {800, 600, {200, 150}}, {300, 100, {150, 50}},
        {401, 401, {200, 200}}, {0, 0, {180, 80}},      {-5, 10, {180, 80}},    {10000, 3, {200, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(signgeom::PlacedSize(c.w, c.h), c.placed) << c.w << " x " << c.h;
}

TEST(SignatureGeometryTest, HandlesReshapeTheBoxAsDragged)
{
    const CRect box(100, 100, 300, 200); // 200 x 100
    const struct {
        int handle;
        CPoint to;
        bool shift;
        CRect expected;
    } cases[] = {
        {0, {90, 80}, false, {90, 80, 300, 200}},
        {1, {0, 60}, false, {100, 60, 300, 200}},
        {3, {350, 0}, false, {100, 100, 350, 200}},
        {5, {0, 90}, false, {100, 90, 300, 100}},    // dragged past the top: normalised
        {4, {400, 0}, true, {100, 100, 400, 250}},   // top-left stays, ratio 2:1
        {0, {0, 0}, true, {0, 50, 300, 200}},        // bottom-right stays
        {2, {500, 0}, true, {100, 0, 500, 200}},     // bottom-left stays
        {6, {-100, 0}, true, {-100, 100, 300, 300}}, // top-right stays
        {3, {340, 0}, true, {100, 80, 340, 220}},    // right edge +40: 40 wider, 2 * 40 * 100 / 200 higher
        {7, {60, 0}, true, {60, 80, 300, 220}},
        {1, {0, 80}, true, {60, 80, 340, 200}},
        {5, {0, 220}, true, {60, 100, 340, 220}},
        {9, {0, 0}, true, box}, // not a handle: unchanged
    };
    for (const auto& c : cases) {
        const CRect got = signgeom::ResizeRectByHandle(box, c.handle, c.to, c.shift);
        EXPECT_EQ(got, c.expected) << "handle " << c.handle << (c.shift ? " with Shift" : "") << ": " << got.left << ","
                                   << got.top << "," << got.right << "," << got.bottom;
    }
    // A box without height keeps no proportions and divides by nothing.
    EXPECT_EQ(signgeom::ResizeRectByHandle(CRect(10, 10, 50, 10), 4, CPoint(60, 30), true), CRect(10, 10, 60, 30));
}

TEST(SignatureGeometryTest, HitTestPrefersTheLaterHandleOnSmallBoxes)
{
    const CRect box(100, 100, 300, 200);
    EXPECT_EQ(signgeom::HitTestHandles(box, CPoint(100, 100)), 0);
    EXPECT_EQ(signgeom::HitTestHandles(box, CPoint(302, 150)), 3);
    EXPECT_EQ(signgeom::HitTestHandles(box, CPoint(150, 150)), signgeom::kMoveHandle);
    EXPECT_EQ(signgeom::HitTestHandles(box, CPoint(50, 50)), -1);
    // 6 x 6: every square covers the centre; the last one (7) wins.
    EXPECT_EQ(signgeom::HitTestHandles(CRect(0, 0, 6, 6), CPoint(3, 3)), 7);
}

TEST(SignaturePicturesTest, TypedNamesAreDrawnWholeOnATransparentGround)
{
    const QFont font = signpic::ScriptFont(96);
    const QImage name = signpic::RenderTypedSignature(QStringLiteral("Ann Lee"), font);
    ASSERT_FALSE(name.isNull());
    EXPECT_GT(DarkPixels(name), 500);
    EXPECT_EQ(qAlpha(name.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(name.pixel(name.width() - 1, name.height() - 1)), 0);
    // A longer name is wider: nothing is cut to a box.
    const QImage longer = signpic::RenderTypedSignature(QStringLiteral("Ann Lee Montgomery-Fairweather"), font);
    EXPECT_GT(longer.width(), name.width() * 3);

    EXPECT_TRUE(signpic::RenderTypedSignature(QString(), font).isNull());
    EXPECT_TRUE(signpic::RenderTypedSignature(QStringLiteral("   "), font).isNull());
    // 500 characters fit the largest picture with a smaller face; right-to-left text draws.
    const QImage huge = signpic::RenderTypedSignature(QString(500, QLatin1Char('m')), font);
    ASSERT_FALSE(huge.isNull());
    EXPECT_LE(huge.width(), signpic::kMaxTypedWidth + 64);
    EXPECT_GT(DarkPixels(huge), 0);
    const QImage rtl = signpic::RenderTypedSignature(QString::fromUtf8("\u05D0\u05D1\u05D2 \u05D3\u05D4"), font);
    EXPECT_FALSE(rtl.isNull());
}

TEST(SignaturePicturesTest, StrokesAreDrawnAtTheCanvasSize)
{
    const QImage none = signpic::RenderStrokes({}, QSize(200, 100));
    EXPECT_TRUE(none.isNull());
    const QImage drawn = signpic::RenderStrokes({QPolygonF{{10, 50}, {100, 20}, {190, 80}}}, QSize(200, 100));
    ASSERT_EQ(drawn.size(), QSize(200, 100));
    EXPECT_LT(qGray(drawn.pixel(100, 20)), 60);
    EXPECT_EQ(qAlpha(drawn.pixel(100, 90)), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(5, 5)), 0);
}

TEST(SignaturePicturesTest, PictureFilesBeyondTheLimitAreRefusedBeforeDecoding)
{
    QTemporaryDir dir;
    // A 20,000 x 20,000 PNG header is refused on its size alone; broken files say they are broken.
    QImage wide(IPdfEngineSigner::kMaxPictureSide + 1, 2, QImage::Format_RGB32);
    wide.fill(Qt::white);
    const QString widePath = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(widePath));
    QFile truncated(dir.filePath(QStringLiteral("cut.png")));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    QFile whole(widePath);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    truncated.write(whole.read(40));
    truncated.close();
    for (const QString& path : {widePath, truncated.fileName(), dir.filePath(QStringLiteral("missing.png"))}) {
        QString error;
        EXPECT_TRUE(signpic::LoadPictureFile(path, &error).isNull()) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

class SignatureDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { PDF_UnLoadSDK(); }
    QTemporaryDir m_dir;
};

TEST_F(SignatureDialogTest, ApplyStoresTheVisibleSignatureOrStaysOpen)
{
    CSignatureStore store(m_dir.filePath(QStringLiteral("PlaceSign")));
    CPlaceSignDlg dialog(nullptr, &store);
    ASSERT_TRUE(dialog.Create(IDD_NEW_SIGNATURE, nullptr));
    // Nothing typed, nothing drawn: Apply writes nothing.
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(dialog.m_strSignaturePath.isEmpty());
    dialog.SetMode(CPlaceSignDlg::Mode::Draw);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(store.List().count, 0);

    // A drawing, then Type with a name: the typed name is what Apply stores.
    dialog.Canvas()->AddStroke(QPolygonF{{10, 10}, {200, 60}});
    EXPECT_FALSE(dialog.CurrentPicture().isNull());
    dialog.SetMode(CPlaceSignDlg::Mode::Type);
    dialog.TextBox()->SetWindowText(QStringLiteral("Ann Lee"));
    const QImage typed = dialog.CurrentPicture();
    ASSERT_FALSE(typed.isNull());
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog.m_strSignaturePath, QDir(store.Folder()).filePath(QStringLiteral("1.pdf")));
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    ASSERT_EQ(doc->Load(dialog.m_strSignaturePath, 0), 0);
    float w = 0, h = 0;
    doc->GetPageSizes(1, &w, &h);
    EXPECT_FLOAT_EQ(w, typed.width() * 72.f / 96.f);
    doc->Close(0);
    PDSDK_ReleaseDocument(doc);
}

TEST_F(SignatureDialogTest, TheActiveModesButtonStaysDown)
{
    CSignatureStore store(m_dir.filePath(QStringLiteral("PlaceSign")));
    CPlaceSignDlg dialog(nullptr, &store);
    ASSERT_TRUE(dialog.Create(IDD_NEW_SIGNATURE, nullptr));
    dialog.show();
    const int buttons[] = {1368, 1028, 1029}; // Type, Draw, Image
    const auto down = [&] {
        QString shown;
        for (int id : buttons)
            shown += dialog.GetDlgItemAs<CButton>(id)->GetCheck() == BST_CHECKED ? '1' : '0';
        return shown;
    };
    EXPECT_EQ(down(), "100");
    // A click on Draw, and on Draw again: Draw stays the one shown down.
    for (int i = 0; i < 2; ++i) {
        dialog.GetDlgItemAs<CButton>(IDC_NEW_SIGNATURE_DRAW)->Click();
        EXPECT_EQ(down(), "010");
    }
    dialog.SetMode(CPlaceSignDlg::Mode::Image);
    EXPECT_EQ(down(), "001");
    dialog.GetDlgItemAs<CButton>(IDC_NEW_SIGNATURE_TYPE)->Click();
    EXPECT_EQ(down(), "100");
    dialog.grab().save(vtest::ShotPath("new-signature-type.png"));
}

TEST_F(SignatureDialogTest, ListShowsTheNewestFirstOrItsEmptyState)
{
    // The list reads the store in the application data of this test's private home.
    CSignatureStore store;
    QDir(store.Folder()).removeRecursively();
    {
        CSignListPane pane(nullptr);
        ASSERT_TRUE(pane.Create(IDD_SIGN_LIST_PANE, nullptr));
        pane.show();
        EXPECT_EQ(pane.GetFileCount(), 0);
        EXPECT_FALSE(pane.Button(0)->isVisible());
        pane.hide();
    }
    QString error;
    for (int i = 0; i < 6; ++i) {
        QImage img(80 + 16 * i, 40, QImage::Format_ARGB32);
        img.fill(Qt::black);
        ASSERT_FALSE(store.Add(img, &error).isEmpty()) << error.toStdString();
    }
    CSignListPane pane(nullptr);
    ASSERT_TRUE(pane.Create(IDD_SIGN_LIST_PANE, nullptr));
    pane.show();
    EXPECT_EQ(pane.GetFileCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(pane.Button(i)->isVisible());
        EXPECT_TRUE(pane.Button(i)->HasPicture()) << i;
        EXPECT_TRUE(pane.Button(i)->GetSignaturePath().endsWith(QStringLiteral("/%1.pdf").arg(i + 1)));
    }
    EXPECT_TRUE(pane.grab().toImage().save(vtest::ShotPath(QStringLiteral("signature-list.png"))));
    pane.hide();
    QDir(store.Folder()).removeRecursively();
}

} // namespace
