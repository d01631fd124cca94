/*
 * Writes small PDF files by hand, reads saved files back through pdftotext and qpdf, and answers
 * modal dialogs from the event loop. The dialog helpers only queue a timer and return, so a test
 * calls them before the code that opens the dialog; the polling then runs inside that dialog's own
 * event loop.
 */
#include "NavTestSupport.h"

#include "platform/Dialog.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace navtest {

void MakeLabelledPdf(const QString& path, int pages, int annotatedPage)
{
    QStringList objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QStringList kids;
    // Objects are numbered by their place in the list: 1 catalog, 2 page tree, 3 font, then a page
    // and its content in turn. Page i is 4 + 2i and its content 5 + 2i; with 6 pages the
    // annotation is 16, so it must be appended last.
    for (int i = 0; i < pages; ++i)
        kids << QStringLiteral("%1 0 R").arg(4 + 2 * i);
    objects << QStringLiteral("<< /Type /Pages /Kids [%1] /Count %2 >>").arg(kids.join(' ')).arg(pages);
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (int i = 0; i < pages; ++i) {
        const QString content = QStringLiteral("BT /F1 96 Tf 150 500 Td (P%1) Tj ET").arg(i + 1);
        const QString annots = i == annotatedPage ? QStringLiteral(" /Annots [%1 0 R]").arg(4 + 2 * pages) : QString();
        objects << QStringLiteral("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
                                  "/F1 3 0 R >> >> /Contents %1 0 R%2 >>")
                       .arg(5 + 2 * i)
                       .arg(annots);
        objects << QStringLiteral("<< /Length %1 >>\nstream\n%2\nendstream").arg(content.size()).arg(content);
    }
    if (annotatedPage >= 0 && annotatedPage < pages)
        objects << "<< /Type /Annot /Subtype /Square /Rect [100 100 300 200] /C [1 0 0] /Contents (Marked) >>";
    QByteArray out = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    for (int k = 0; k < objects.size(); ++k) {
        offsets.push_back(out.size());
        // Latin-1 gives one byte for each character, so the sizes taken as offsets are true byte
        // positions.
        out += QStringLiteral("%1 0 obj\n%2\nendobj\n").arg(k + 1).arg(objects[k]).toLatin1();
    }
    const qsizetype xref = out.size();
    out += QStringLiteral("xref\n0 %1\n0000000000 65535 f \n").arg(objects.size() + 1).toLatin1();
    // An xref entry is exactly 20 bytes, so the zero padding and the space before the newline must
    // stay.
    for (qsizetype o : offsets)
        out += QStringLiteral("%1 00000 n \n").arg(o, 10, 10, QLatin1Char('0')).toLatin1();
    out += QStringLiteral("trailer\n<< /Size %1 /Root 1 0 R >>\nstartxref\n%2\n%%EOF\n")
               .arg(objects.size() + 1)
               .arg(xref)
               .toLatin1();
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(out);
}

QStringList PageTexts(const QString& path)
{
    const vtest::ProcessResult r = vtest::RunTool("pdftotext", {path, "-"});
    QStringList pages = r.out.split(QLatin1Char('\f'));
    for (QString& p : pages)
        p = p.simplified();
    // pdftotext ends a page with a form feed, which leaves an empty last piece. Blank pages at the
    // end are dropped with it.
    while (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

QList<int> QpdfRotations(const QString& path)
{
    QList<int> rotations;
    for (const auto& page : vtest::QpdfPageObjects(path))
        rotations << page.toObject().value("/Rotate").toInt(0);
    return rotations;
}

void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act)
{
    // Held by shared pointers, because the polling goes on after this call has returned.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto step = std::make_shared<std::function<void()>>();
    *step = [=] {
        if (QWidget* w = find()) {
            act(w);
            return;
        }
        if (clock->elapsed() > vtest::kHangLimitMs) {
            ADD_FAILURE() << "the expected dialog never showed";
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        QTimer::singleShot(10, *step);
    };
    QTimer::singleShot(0, *step);
}

void AnswerDialog(std::function<void(CDialog*)> fill, bool cancelIfStillOpen)
{
    // Another kind of modal window on top does not match, and polling goes on.
    WhenShown([] { return qobject_cast<CDialog*>(QApplication::activeModalWidget()); },
              [fill, cancelIfStillOpen](QWidget* w) {
                  auto* dlg = static_cast<CDialog*>(w);
                  fill(dlg);
                  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                  // OK can leave the dialog open, for instance when its input is refused; Cancel
                  // then lets the blocked caller return.
                  if (cancelIfStillOpen && dlg->isVisible())
                      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
              });
}

} // namespace navtest
