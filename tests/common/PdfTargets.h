#pragma once
// Where a saved file's outline entries, links and form fields lead, judged by qpdf's JSON and
// named by the words of the pages they reach (pdftotext): a page operation that keeps every target
// gives the same list after the operation and its undo, whatever the object numbers.

#include <QString>
#include <QStringList>

namespace vtest {

// One line per target, in file order:
//   "outline <title> -> <page>"          (its page, or "-" when it leads nowhere)
//   "link <page>#<k> -> <page>"          (the k-th link of a page; "-" for none, "?" for a
//                                         destination the file does not resolve)
//   "field <name>=<value> @ <page>"
// where <page> is the first word pdftotext reads on that page ("#" and its place, 1-based, when it
// has none, or for every page with `byPlace`: for files whose pages repeat each other's words).
QStringList PdfTargets(const QString& pdf, bool byPlace = false);

// Every page's label as qpdf reads it: prefix, style and number ("T-D1", "r2", "D3").
QStringList QpdfPageLabels(const QString& pdf);

} // namespace vtest
