#pragma once
// The page-range grammar of printing: "2,4-8,9-11" style texts, their checks, the fallback to the
// whole document and the page list they stand for. With a view host that reports page labels, page
// references may be labels.
//
// A text is a list of pieces separated by ','; a piece is a page number n or a range a-b (which may
// run backwards). Numbers run from 1 to the page count. Spaces are allowed anywhere; two separators
// in a row are not.

#include <QString>
#include <QStringList>

class CPrintOptions;
class IViewHost;

// The syntax of a custom range text. With a host that has page labels the text is rewritten into
// page numbers in place (a working copy) and the result is whether every reference resolved.
bool CheckRangeSyntax(QString* text, int pageCount, IViewHost* host = nullptr);
// Label references rewritten into page numbers; false at the first reference out of bounds.
bool NormalizeLabelRange(QString* text, int pageCount, IViewHost* host);
// The pieces of a text; an invalid text gives the single piece "1-N" and false.
bool SplitPageRange(const QString& text, int pageCount, QStringList* pieces, IViewHost* host = nullptr);
// Every piece within 1..N; at the first invalid one the list becomes "1-N" and the answer false.
bool ValidateRangePieces(QStringList* pieces, int pageCount);
// The page list of the pieces, in the order typed, repeats kept.
void FillPageList(const QStringList& pieces, int pageCount, CPrintOptions* options);
// Whether a text is a valid range (the check before printing); nothing is replaced.
bool CheckPageRange(const QString& text, int pageCount, IViewHost* host = nullptr);
// The list a typed range stands for; an invalid text covers the whole document. The text itself is
// not changed.
void BuildPageListFromRange(const QString& text, int pageCount, CPrintOptions* options, IViewHost* host = nullptr);
