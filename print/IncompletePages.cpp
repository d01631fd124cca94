#include "print/IncompletePages.h"

#include "app/Language.h"
#include "engine/PdfSheetWriter.h"
#include "print/PrintAnnotations.h"
#include "resources/ResourceIds.h"

#include <QStringList>

void IncompletePages::Clear()
{
    m_checked.clear();
    m_incomplete.clear();
}

void IncompletePages::Check(const SheetPage& page)
{
    if (!page.page || !m_checked.insert(page.pageIndex).second)
        return;
    const int printWhat = page.printWhat;
    const int errors = PdfPrintDrawErrors(page.page, printWhat != 3, [printWhat](int type, int flags) {
        return IsAnnotationPrintedWithFlags(type, flags, printWhat);
    });
    if (errors > 0)
        m_incomplete.push_back(page.pageIndex);
}

QString IncompletePages::WarningText() const
{
    if (m_incomplete.empty())
        return {};
    QStringList pages;
    for (int index : m_incomplete)
        pages << QString::number(index + 1);
    return LoadLangString(IDS_PRINT_PAGES_INCOMPLETE).arg(pages.join(QStringLiteral(", ")));
}
