#include "engine/PdfNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

PdfNumberText PdfNumberChars(double value)
{
    if (std::isnan(value))
        value = 0;
    value = std::clamp(value, -kPdfNumberMax, kPdfNumberMax);
    float f = float(value);
    if (std::fabs(f) < std::numeric_limits<float>::min())
        f = 0; // also turns -0 into 0
    // Fixed notation without a precision is the shortest text that reads back as f: at most 47
    // characters for the smallest normal float.
    PdfNumberText out{};
    const std::to_chars_result r = std::to_chars(out.text, out.text + sizeof out.text - 1, f, std::chars_format::fixed);
    *r.ptr = '\0';
    return out;
}

void AppendPdfNumber(std::string& out, double value) { out += PdfNumberChars(value).text; }

std::string PdfNumber(double value) { return PdfNumberChars(value).text; }
