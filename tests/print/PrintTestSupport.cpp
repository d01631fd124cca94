/*
 * Builds print jobs over generated PDFs and works the printer's settings dialog as a user would. A
 * JobFixture writes a PDF, opens it, lists its pages and hands options and source to the job;
 * PrintToFile then gives that job its device metrics, lays out the sheets and prints them into a
 * PDF sink. AnswerPrinterProperties catches the dialog from a timer while its modal loop runs, and
 * the callback it calls can use ChooseProperty and CheckProperty there.
 */
#include "PrintTestSupport.h"

#include "app/VorelPDFApp.h"
#include "engine/PdfEngine.h"
#include "platform/Controls.h"
#include "print/PdfFileSheetSink.h"
#include "print/PrintDlg.h"
#include "print/PrinterPropertiesDlg.h"
#include "resources/ResourceIds.h"
#include "tests/common/PdfFixtures.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace printtest {

DeviceMetrics A4WithUnevenMargins(int dpi)
{
    DeviceMetrics m;
    m.dpiX = m.dpiY = dpi;
    // The conversion truncates: at 600 dpi the sheet is 4960 by 7015 pixels, and margins of 150,
    // 120, 60 and 240 leave a printable area of 4750 by 6655.
    m.sheetWidth = int(210 / 25.4 * dpi);
    m.sheetHeight = int(297 / 25.4 * dpi);
    // 0.25 in left, 0.2 in top, 0.1 in right, 0.4 in bottom.
    const int left = dpi / 4, top = dpi / 5, right = dpi / 10, bottom = dpi * 2 / 5;
    m.printable = QRect(left, top, m.sheetWidth - left - right, m.sheetHeight - top - bottom);
    return m;
}

JobFixture::JobFixture(const QList<QSize>& pageSizes)
{
    PDF_LoadSDK();
    path = dir.filePath("pages.pdf");
    vtest::WritePagesPdf(path, pageSizes);
    source.Open(path, {});
    source.SetPath(path);
    options.m_nPageCount = source.GetPageCount();
    for (int i = 0; i < source.GetPageCount(); ++i)
        options.AddPage(i);
    job.Init(&options, &source, nullptr);
}

std::vector<int> JobFixture::Pages() const
{
    std::vector<int> pages;
    for (const auto& e : options.m_arrPages)
        pages.push_back(e->m_nPage);
    return pages;
}

void JobFixture::SetPages(const std::vector<int>& pages)
{
    options.ClearPages();
    for (int p : pages)
        options.AddPage(p);
}

int PrintToFile(JobFixture& f, const QString& out, PrinterSettings settings, IPdfEngineDocument* protectionOf)
{
    PdfFileSheetSink sink([out] { return out; }, protectionOf);
    f.job.SetDeviceMetrics(PdfFileSheetSink::SheetMetrics(settings.pageSize, settings.orientation));
    f.job.LayOutSheets();
    return f.job.Print(sink, settings);
}

void DocumentHost::GetPrinterName(QString* name) { *name = GetVorelApp()->GetPrinterDeviceName(); }

bool AnswerPrinterProperties(CPrintDlg& dlg, const std::function<void(CPrinterPropertiesDlg&)>& answer)
{
    bool answered = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (auto* properties : dlg.findChildren<CPrinterPropertiesDlg*>())
            if (properties->isVisible() && !answered) {
                // Set before the callback runs, because a tick inside an event loop of its own
                // would otherwise answer a second time.
                answered = true;
                poll.stop();
                answer(*properties);
            }
    });
    poll.start();
    // A dialog that never comes up must not leave the test waiting.
    QTimer::singleShot(30000, &poll, [&] { poll.stop(); });
    // Returns only once the modal dialog has closed, so the poll must already be running.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRINT_PROPERTIES, BN_CLICKED), 0);
    return answered;
}

void ChooseProperty(CPrinterPropertiesDlg& properties, int id, const QString& text)
{
    auto* combo = properties.GetDlgItemAs<CComboBox>(id);
    const int index = combo->FindStringExact(-1, text);
    // A failed assertion leaves this helper only; the calling test goes on.
    ASSERT_GE(index, 0) << text.toStdString();
    combo->SelectByUser(index);
}

void CheckProperty(CPrinterPropertiesDlg& properties, int id, bool on)
{
    // The state goes in before the click notice, so a handler that reads the box finds the new
    // value.
    properties.GetDlgItemAs<CButton>(id)->SetCheck(on ? 1 : 0);
    properties.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

} // namespace printtest
