/*
 * Judges whether a hyphen is a word break made by the typesetter, from the hyphen character, the
 * letter after it and signs of a hyphenating typesetter in the document's metadata or font names.
 */
#include "engine/mupdf/para/MuParaHyphens.h"

#include "engine/mupdf/MuContext.h"

#include <QChar>
#include <QRegularExpression>

namespace mupara {

bool ProducerHyphenates(fz_context* ctx, pdf_document* doc)
{
    if (!doc)
        return false;
    QString names;
    mu::TryCall(ctx, [&] {
        pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Info));
        for (pdf_obj* key : {PDF_NAME(Producer), PDF_NAME(Creator)})
            names += QString::fromUtf8(pdf_dict_get_text_string(ctx, info, key)) + QLatin1Char('\n');
    });
    // "TeX" stands in the names of its engines (pdfTeX, XeTeX, LuaTeX), its formats (LaTeX,
    // ConTeXt) and its drivers' output ("TeX output", "dvips(k) ... TeX Live").
    static const QRegularExpression typesetters(QStringLiteral("TeX|dvips|groff"));
    return names.contains(typesetters);
}

bool IsTexFont(const QString& baseFont)
{
    // The subset tag is optional and the end is open: "ABCDEF+CMR10" and "LMRoman10-Regular"
    // match, "CMMI10" does not.
    static const QRegularExpression tex(
        QStringLiteral("^(?:[A-Z]{6}\\+)?(?:CM(?:R|BX|TI|SL|SS|TT|CSC|SSBX|SSI|B|BXTI|U)\\d+|"
                       "LM(?:Roman|Sans|Mono)|SF(?:RM|BX|TI|SL|SS|TT|CC|XC)\\d+|EC(?:RM|BX|TI|SL|SS|TT)\\d+)"),
        QRegularExpression::CaseInsensitiveOption);
    return baseFont.contains(tex);
}

bool BrokeWord(char32_t hyphen, char32_t after, bool hyphenates)
{
    if (hyphen == 0x00AD)
        return true;
    // A capital keeps the hyphen, as in "Jean-" before "Paul"; a soft hyphen has already returned
    // true above.
    if (QChar::isUpper(after) || QChar::isTitleCase(after))
        return false;
    // U+2010 counts without `hyphenates`; a plain "-" needs it.
    return hyphen == 0x2010 || (hyphen == '-' && hyphenates);
}

} // namespace mupara
