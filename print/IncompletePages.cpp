#include "print/IncompletePages.h"

#include "app/Language.h"
#include "engine/PdfSheetWriter.h"
#include "print/PrintAnnotations.h"
#include "resources/ResourceIds.h"

#include <QStringList>

#include <algorithm>

void IncompletePages::Clear()
{
    m_checked.clear();
    m_incomplete.clear();
    m_memory = PdfNewPrintCheckMemory();
}

void IncompletePages::Check(const SheetPage& page)
{
    if (!page.page || !m_checked.insert(page.pageIndex).second)
        return;
    const int printWhat = page.printWhat;
    if (!m_memory)
        m_memory = PdfNewPrintCheckMemory();
    const int errors = PdfPrintDrawErrors(
        page.page, printWhat != 3,
        [printWhat](int type, int flags) { return IsAnnotationPrintedWithFlags(type, flags, printWhat); },
        m_memory.get());
    if (errors > 0)
        m_incomplete.push_back(page.pageIndex);
}

QString IncompletePages::WarningText() const
{
    if (m_incomplete.empty())
        return {};
    std::vector<int> sorted = m_incomplete;
    std::sort(sorted.begin(), sorted.end());
    // The numbers as the interface language writes a list ("1, 3 and 4").
    const QLocale locale = GetInterfaceLocale();
    QStringList pages;
    for (int index : sorted)
        pages << QString::number(index + 1);
    const UINT text = pages.size() == 1 ? IDS_PRINT_PAGES_INCOMPLETE : IDS_PRINT_PAGES_INCOMPLETE_MANY;
    return LoadLangString(text).arg(locale.createSeparatedList(pages));
}
