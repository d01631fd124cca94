#pragma once
// The PDF library's C headers, for the files of this folder only.

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}
