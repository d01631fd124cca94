/*
 * Gathers, for one print job, the pages that draw with errors and those that cannot be read, and
 * builds a single message from both. Clear starts a job, Check and Unreadable record pages in
 * whatever order they come, and WarningText reads the result without changing it.
 */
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
    m_unreadable.clear();
    m_memory = PdfNewPrintCheckMemory();
}

void IncompletePages::Check(const SheetPage& page)
{
    // insert reports false for an index already checked, so a repeated page costs no second check
    // and m_incomplete holds no duplicates.
    if (!page.page || !m_checked.insert(page.pageIndex).second)
        return;
    const int printWhat = page.printWhat;
    if (!m_memory)
        m_memory = PdfNewPrintCheckMemory();
    // With printWhat 3 the page contents are left out of the check, and the filter admits just the
    // annotations this job prints.
    const int errors = PdfPrintDrawErrors(
        page.page, printWhat != 3,
        [printWhat](int type, int flags) { return IsAnnotationPrintedWithFlags(type, flags, printWhat); },
        m_memory.get());
    if (errors > 0)
        m_incomplete.push_back(page.pageIndex);
}

void IncompletePages::Unreadable(int pageIndex)
{
    if (pageIndex >= 0)
        m_unreadable.insert(pageIndex);
}

namespace {

// The 1-based numbers of the sorted 0-based `indices` as the interface language writes a list
// ("1, 3 and 4"), in the one-page or the many-page text; empty for no page.
QString NamePages(const std::vector<int>& indices, UINT one, UINT many)
{
    if (indices.empty())
        return {};
    QStringList pages;
    for (int index : indices)
        pages << QString::number(index + 1);
    return LoadLangString(pages.size() == 1 ? one : many).arg(GetInterfaceLocale().createSeparatedList(pages));
}

} // namespace

QString IncompletePages::WarningText() const
{
    // A page can be in both collections; it is then named as unreadable alone. m_incomplete is in
    // the order checked, hence the sort, while the set is already in order.
    std::vector<int> incomplete;
    for (int index : m_incomplete)
        if (!m_unreadable.count(index))
            incomplete.push_back(index);
    std::sort(incomplete.begin(), incomplete.end());
    QStringList parts;
    for (const QString& part : {NamePages({m_unreadable.begin(), m_unreadable.end()}, IDS_PRINT_PAGES_UNREADABLE,
                                          IDS_PRINT_PAGES_UNREADABLE_MANY),
                                NamePages(incomplete, IDS_PRINT_PAGES_INCOMPLETE, IDS_PRINT_PAGES_INCOMPLETE_MANY)})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral("\n\n"));
}
