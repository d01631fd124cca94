#pragma once
// A document window for the annotation tests: pages of chosen sizes made by mutool, opened in a
// real page view, saved through the document's own road; and the checks made with qpdf.

#include "annot/AnnotModule.h"
#include "annot/AnnotSelItem.h"
#include "annot/NotePopups.h"
#include "app/AppServicesImpl.h"
#include "app/interfaces/BrxEdtPage.h"
#include "document/DocPrompts.h"
#include "document/SaveProgress.h"
#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "platform/Dialog.h"
#include "platform/WinApp.h"
#include "tests/common/TestSupport.h"
#include "tests/docview/InputSetup.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace annottest {

constexpr QSizeF kA4(595, 842);
constexpr QSizeF kLetter(612, 792);

// A PDF with one empty page per size.
inline bool MakePagesPdf(const QString& path, const QList<QSizeF>& sizes)
{
    QTemporaryDir dir;
    QStringList args{QStringLiteral("create"), QStringLiteral("-o"), path};
    for (int i = 0; i < sizes.size(); ++i) {
        const QString file = dir.filePath(QStringLiteral("p%1.txt").arg(i));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // Page i reads "P<i+1>".
        f.write(QStringLiteral("%%MediaBox 0 0 %1 %2\n%%Font F1 Helvetica\n0.9 g 10 10 20 20 re f\n0 g BT /F1 12 Tf "
                               "30 30 Td (P%3) Tj ET\n")
                    .arg(sizes[i].width())
                    .arg(sizes[i].height())
                    .arg(i + 1)
                    .toLatin1());
        f.close();
        args << file;
    }
    return vtest::RunTool(QStringLiteral("mutool"), args).exitCode == 0;
}

class TestApp : public CWinApp, public CAppServices {
public:
    TestApp() : CWinApp(QStringLiteral("VorelPDFAnnotTest")) { QCoreApplication::setOrganizationName("VorelPDF"); }
};

// Saves to the queued targets; shows nothing.
class QuietPrompts : public IDocPrompts {
public:
    std::deque<QString> saveTargets;
    int protectedShown = 0;
    int saveFailures = 0;
    bool AskOpenPassword(const QString&, QString*) override { return false; }
    bool AskPermissionPassword(QString*) override { return false; }
    void ShowOpenError(const QString&) override {}
    void ShowFileUnreadable(const QString&) override {}
    bool AskSaveTarget(const QString&, QString* path) override
    {
        if (saveTargets.empty())
            return false;
        *path = saveTargets.front();
        saveTargets.pop_front();
        return true;
    }
    void ShowSaveFailed(const QString&, const QString&) override { ++saveFailures; }
    std::unique_ptr<ISaveProgressView> BeginSaveProgress() override { return nullptr; }
    void ShowProtected() override { ++protectedShown; }
};

class DocFixture : public ::testing::Test {
protected:
    void OpenPages(const QList<QSizeF>& sizes)
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool(QStringLiteral("mutool")) || !vtest::HaveTool(QStringLiteral("qpdf")))
            GTEST_SKIP() << "mutool and qpdf are needed";
        path = dir.filePath(QStringLiteral("doc.pdf"));
        ASSERT_TRUE(MakePagesPdf(path, sizes));
        OpenFile(path);
    }
    void OpenFile(const QString& file)
    {
        doc = std::make_unique<CVorelPDFDoc>();
        auto p = std::make_unique<QuietPrompts>();
        prompts = p.get();
        doc->SetPrompts(std::move(p));
        ASSERT_TRUE(doc->OnOpenDocument(file));
        host = std::make_unique<CVorelPDFView>(doc.get());
        popups = InstallNotePopups(*host);
        ASSERT_NE(popups, nullptr);
        host->resize(800, 600);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        host->OnInitialUpdate();
        view = host->GetPDFView();
        ASSERT_NE(view, nullptr);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        host.reset();
        doc.reset();
        app.ReleaseAll();
    }
    CBrxEdtPage* Page(int i) { return view->GetPage(i); }
    IPdfEngineAnnotList* List(int i) { return Page(i)->GetAnnotList(); }
    // A test's read of the document, made as a user's action makes it and not as a paint: the
    // page's recordings are called off while it runs (the window's rule holds for a test body).
    template <class F> auto Read(F&& read)
    {
        const RecordingsCalledOff off(doc->GetEngineDocument());
        return read();
    }
    // A new annotation of a type with a rectangle (box-like types) on a page.
    IPdfEngineAnnot* AddAnnot(int pageIndex, int type, PdfRectF rect)
    {
        const RecordingsCalledOff off(doc->GetEngineDocument()); // a change, as a tool makes it
        IPdfEngineAnnot* a = List(pageIndex)->Create(type);
        EXPECT_NE(a, nullptr);
        if (!a)
            return nullptr;
        const PdfPointF corners[2] = {{rect.left, rect.bottom}, {rect.right, rect.top}};
        a->SetPoints(corners, 2, 0);
        a->UpdateAppearance();
        return a;
    }
    void Select(int pageIndex, IPdfEngineAnnot* annot)
    {
        const CAnnotSelItem entry = CAnnotSelItem::ForAnnot(annot, Page(pageIndex));
        doc->AddToSelection(&entry);
    }
    // The view's pixels over a page rectangle (page points), as the user sees them.
    // Waits for the view to draw what a change or a save's re-binding of the document asked for:
    // the pages are recorded and drawn on workers, so a repaint alone may show them blank.
    QImage Grab(const PdfRectF& r, int pageIndex = 0)
    {
        vtest::ProcessEvents();
        EXPECT_TRUE(vtest::WaitUntil([&] { return view->IsRenderComplete(); })) << "the page was not drawn";
        view->repaint();
        const CRect area = Page(pageIndex)->PageToDevice(r);
        return view->grab(area.ToQt()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    static int CountPixels(const QImage& image, const std::function<bool(QRgb)>& test)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += test(image.pixel(x, y)) ? 1 : 0;
        return n;
    }
    QString SaveAs(const QString& name)
    {
        const QString target = dir.filePath(name);
        prompts->saveTargets.push_back(target);
        EXPECT_EQ(doc->SaveAs(), 1);
        QCoreApplication::processEvents(); // the view lays out the pages of the written file
        return target;
    }

    TestApp app;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<CVorelPDFDoc> doc;
    QuietPrompts* prompts = nullptr;
    std::unique_ptr<CVorelPDFView> host;
    CBrxEdt_PDFView* view = nullptr;
    CNotePopups* popups = nullptr; // the view's, as the program installs them
};

// A written file as qpdf reads it (its JSON form): objects by reference ("12 0 R"), pages.
class QpdfView {
public:
    explicit QpdfView(const QString& file)
    {
        const auto r = vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--json"), file});
        const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
        m_pages = root.value(QStringLiteral("pages")).toArray();
        m_objects = root.value(QStringLiteral("qpdf")).toArray().at(1).toObject();
    }
    // The dictionary of an object (a stream's dictionary for a stream).
    QJsonObject Object(const QString& ref) const
    {
        const QJsonObject o = m_objects.value(QStringLiteral("obj:") + ref).toObject();
        return o.contains(QStringLiteral("value"))
                   ? o.value(QStringLiteral("value")).toObject()
                   : o.value(QStringLiteral("stream")).toObject().value(QStringLiteral("dict")).toObject();
    }
    QJsonValue Value(const QString& ref) const
    {
        return m_objects.value(QStringLiteral("obj:") + ref).toObject().value(QStringLiteral("value"));
    }
    int PageCount() const { return int(m_pages.size()); }
    // References of the page's annotations in /Annots order.
    QStringList AnnotRefs(int pageIndex) const
    {
        QStringList out;
        if (pageIndex >= m_pages.size())
            return out;
        const QString pageRef = m_pages[pageIndex].toObject().value(QStringLiteral("object")).toString();
        const QJsonValue annots = Object(pageRef).value(QStringLiteral("/Annots"));
        const QJsonArray refs = annots.isString() ? Value(annots.toString()).toArray() : annots.toArray();
        for (const QJsonValue& ref : refs)
            out << ref.toString();
        return out;
    }
    // The /Subtype names of the page's annotations in order, without the slash.
    QStringList Subtypes(int pageIndex) const
    {
        QStringList out;
        for (const QString& ref : AnnotRefs(pageIndex))
            out << Object(ref).value(QStringLiteral("/Subtype")).toString().mid(1);
        return out;
    }

private:
    QJsonArray m_pages;
    QJsonObject m_objects;
};

inline bool QpdfCheckOk(const QString& file)
{
    return vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}).exitCode == 0;
}

// Registers the input and annotation tools and modules as the program does, with the hand tool
// current and `active` as the one open document.
inline void InstallAnnotTools(TestApp& app, IDocServices** active)
{
    inputsetup::InstallInputTools(app, FillAnnotFactories);
    app.SetDocumentTemplate(std::make_unique<inputsetup::OneDocumentTemplate>(active));
}

// A document opened with the program's tools and handlers installed, hand current, at 100 %;
// mouse input sent to the page view at page points of page 1.
class ToolsDocFixture : public DocFixture {
protected:
    // Pages of the given sizes (or the file given), turned by `rotate` degrees when not 0.
    void Start(const QList<QSizeF>& sizes, int rotate = 0, const QString& made = QString())
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("mutool") || !vtest::HaveTool("qpdf"))
            GTEST_SKIP() << "mutool and qpdf are needed";
        InstallAnnotTools(app, &active);
        path = made;
        if (path.isEmpty()) {
            path = dir.filePath("plain.pdf");
            ASSERT_TRUE(MakePagesPdf(path, sizes));
        }
        if (rotate) {
            const QString turned = dir.filePath("rotated.pdf");
            ASSERT_EQ(vtest::RunTool("qpdf", {QStringLiteral("--rotate=+%1").arg(rotate), path, turned}).exitCode, 0);
            path = turned;
        }
        OpenFile(path);
        active = doc.get();
        view->SetZoomMode(1, 1.0f);
        QCoreApplication::processEvents();
    }
    // A one-page Letter document, or the file given.
    void Start(const QString& file = QString()) { Start(QList<QSizeF>{kLetter}, 0, file); }
    void TearDown() override
    {
        active = nullptr;
        DocFixture::TearDown();
    }
    QPoint At(float x, float y)
    {
        const CPoint p = Page(0)->PageToDevice(PdfPointF{x, y});
        return QPoint(p.x, p.y);
    }
    // A press, release or double click of the button; a move with the button held (NoButton: none).
    void Send(QWidget* to, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(p), QPointF(to->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &e);
    }
    void Click(float x, float y)
    {
        Send(view, QEvent::MouseButtonPress, At(x, y));
        Send(view, QEvent::MouseButtonRelease, At(x, y));
    }
    // A click on a control of a pane, as the mouse gives it.
    static void ClickControl(CDialog* pane, int id)
    {
        QWidget* w = pane->GetDlgItem(id);
        ASSERT_NE(w, nullptr) << id;
        const QPoint c = w->rect().center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(c), QPointF(w->mapToGlobal(c)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        }
    }

    IDocServices* active = nullptr;
};

} // namespace annottest
