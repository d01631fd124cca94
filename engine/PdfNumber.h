#pragma once
// Numbers written into PDF syntax: content streams, dictionaries, appearance streams and the
// object XML that becomes them. PDF numbers have no exponent and no "nan" or "inf", readers hold a
// real in single precision and read the digits before the point as a 32-bit integer (larger ones
// wrap). So every number is written as the shortest plain decimal ("12.5", "-0.0000123977661",
// "0") that reads back as the same single-precision value, with these limits:
// - NaN is written as 0;
// - a magnitude beyond kPdfNumberMax (infinities too) is written as kPdfNumberMax with its sign;
// - a magnitude below the smallest normal float (about 1.18e-38, what PDF readers turn to zero
//   anyway) and negative zero are written as 0.

#include <string>

// The largest single-precision value below 2^31.
inline constexpr double kPdfNumberMax = 2147483520.0;

// The text of a number, zero-terminated. It holds no resource, so it may live where the PDF
// library's errors jump over destructors.
struct PdfNumberText {
    char text[64];
    const char* c_str() const { return text; }
};

PdfNumberText PdfNumberChars(double value);
std::string PdfNumber(double value);
// Appends PdfNumber(value) to out.
void AppendPdfNumber(std::string& out, double value);
