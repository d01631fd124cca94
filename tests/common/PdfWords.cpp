#include "tests/common/PdfWords.h"

#include "tests/common/TestSupport.h"

#include <QXmlStreamReader>

namespace vtest {

std::vector<PdfWord> PdfWords(const QString& pdf, const PdfWordsOptions& options)
{
    QStringList args{options.layout ? QStringLiteral("-bbox-layout") : QStringLiteral("-bbox")};
    if (options.firstPage > 0)
        args << QStringLiteral("-f") << QString::number(options.firstPage);
    if (options.lastPage > 0)
        args << QStringLiteral("-l") << QString::number(options.lastPage);
    if (options.cropBox)
        args << QStringLiteral("-cropbox");
    args << pdf << QStringLiteral("-");
    const ProcessResult r = RunTool(QStringLiteral("pdftotext"), args);
    std::vector<PdfWord> words;
    if (r.exitCode != 0)
        return words;
    int page = options.firstPage > 0 ? options.firstPage - 1 : 0;
    int block = -1, line = -1;
    QXmlStreamReader xml(r.out);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("block")) {
            ++block;
        } else if (xml.name() == QLatin1String("line")) {
            ++line;
        } else if (xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes a = xml.attributes();
            PdfWord w;
            w.xMin = a.value(QLatin1String("xMin")).toDouble();
            w.yMin = a.value(QLatin1String("yMin")).toDouble();
            w.xMax = a.value(QLatin1String("xMax")).toDouble();
            w.yMax = a.value(QLatin1String("yMax")).toDouble();
            w.page = page;
            w.block = block;
            w.line = line;
            w.text = xml.readElementText();
            words.push_back(std::move(w));
        }
    }
    return words;
}

std::optional<PdfWord> FindPdfWord(const std::vector<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words)
        if (w.text == text)
            return w;
    return std::nullopt;
}

QStringList PdfBlocks(const std::vector<PdfWord>& words)
{
    QStringList blocks;
    int last = -1;
    for (const PdfWord& w : words) {
        if (w.block < 0)
            continue;
        if (w.block != last) {
            blocks << w.text;
            last = w.block;
        } else {
            blocks.last() += QLatin1Char(' ') + w.text;
        }
    }
    return blocks;
}

} // namespace vtest
