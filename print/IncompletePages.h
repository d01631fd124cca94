#pragma once
// The pages of a print job the engine cannot draw whole (a broken stream, font or shading): they
// print as far as they draw, and the completed job names them.

#include "print/SheetSink.h"

#include <QString>

#include <set>
#include <vector>

class IncompletePages {
public:
    void Clear();
    // Checks the page once per job (copies and poster tiles reuse the answer).
    void Check(const SheetPage& page);
    // Empty when every page drew whole; else the message that names the pages.
    QString WarningText() const;

private:
    std::set<int> m_checked;
    std::vector<int> m_incomplete;
};
