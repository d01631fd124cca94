#pragma once
// The pages of a print job the engine cannot draw whole (a broken stream, font or shading): they
// print as far as they draw, and the completed job names them; so it does the pages it cannot read
// at all (a damaged file), whose places stay blank while the other pages print.

#include "engine/PdfSheetWriter.h"
#include "print/SheetSink.h"

#include <QString>

#include <memory>
#include <set>
#include <vector>

class IncompletePages {
public:
    // A new job (of a document that stays open while this lives).
    void Clear();
    // Checks the page once per job (copies and poster tiles reuse the answer).
    void Check(const SheetPage& page);
    // The page (0-based) could not be read: nothing of it is drawn.
    void Unreadable(int pageIndex);
    // Empty when every page drew whole; else the one message that names the pages.
    QString WarningText() const;

private:
    std::set<int> m_checked;
    std::vector<int> m_incomplete;
    std::set<int> m_unreadable;
    // The fonts and pictures of the job's pages that drew whole, read once a job.
    std::unique_ptr<PdfPrintCheckMemory> m_memory;
};
