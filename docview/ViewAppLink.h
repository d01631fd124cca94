#pragma once
// What the page view uses of the application framework beside the document's part (document/DocAppLink.h).

#include <QString>

class CBrxEdtPage;
class CDC;
struct PdfViewPosition;

namespace docapp {

// Lets the current tool paint its feedback over the page view.
void DrawCurrentTool(CBrxEdtPage* currentPage, CDC* dc);

bool LookupViewHistory(const QString& path, PdfViewPosition* position);
void StoreViewHistory(const QString& path, const PdfViewPosition& position);

} // namespace docapp
