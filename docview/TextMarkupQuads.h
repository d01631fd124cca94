#pragma once
// Turns a character range of a page's text into one rectangle per text line, the rectangles a
// highlight, underline, squiggly or strike-out covers.

#include "engine/EngineTypes.h"

#include <vector>

class IPdfEngineTextPage;

// Merges the range rectangles of the engine (in their order) into lines: a rectangle starts a new
// line when it lies below the current one by more than half its height, or when it steps back to
// the left by more than 2 points. Lines are kept ordered by their bottom edge, top line first.
std::vector<PdfRectF> MergeTextMarkupLines(const std::vector<PdfRectF>& rects);

// The line rectangles of the characters first .. last of the page text (page points).
std::vector<PdfRectF> BuildTextMarkupQuads(IPdfEngineTextPage* text, int first, int last);

// The quad points of the lines: upper left, upper right, lower left, lower right per line.
std::vector<PdfPointF> TextMarkupQuadPoints(const std::vector<PdfRectF>& lines);
