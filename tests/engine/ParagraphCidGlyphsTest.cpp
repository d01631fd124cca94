// Characters typed into Chinese and Japanese paragraphs set in the CID fonts TeX's PDF writers
// make: a CID-keyed CFF subset and a CID TrueType subset whose glyph ids are the collection's CIDs
// (neither with a ToUnicode map, their text known by the collection), and a CID font the page
// names without embedding it; and into Korean, Chinese and Japanese paragraphs in ReportLab's
// built-in CID fonts under predefined CMaps. A character goes into the page's font only where that font holds
// its glyph; otherwise it comes from an installed face that has it, and a character no face has is
// refused with that reason. Judged on the saved page by mutool's drawing (no glyph it cannot load,
// ink where each typed character stands) and pdftotext.

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "tests/common/PdfWords.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

using namespace etest;

namespace {

class ParagraphCidGlyphsTest : public EngineTest {
protected:
    // The page's text as pdftotext reads it in content order, lines joined.
    static QString Text(const QString& pdf)
    {
        const auto r = vtest::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        return QString(r.out).remove(QLatin1Char('\n')).remove(QLatin1Char('\f'));
    }
};

// The glyphs of `typed` among a page's glyphs: those of the saved page that the page as read did
// not have at that place, found as the characters of `typed` in extraction order.
std::vector<vtest::PdfGlyph> TypedGlyphs(const std::vector<vtest::PdfGlyph>& before,
                                         const std::vector<vtest::PdfGlyph>& after, const QString& typed)
{
    size_t d = 0;
    while (d < before.size() && d < after.size() && before[d].text == after[d].text)
        ++d;
    std::vector<vtest::PdfGlyph> out;
    for (size_t i = d; i < after.size() && out.size() < size_t(typed.size()); ++i)
        out.push_back(after[i]);
    return out;
}

} // namespace

// A table of keystrokes: each character the page's CID font holds goes in under the font's own
// code (no font added; the page's own text reads it), each it lacks comes from an installed face
// (Droid Sans Fallback for ideographs and kana, the paragraph's own Latin face for Latin letters
// beside Chinese), each no face has is refused. The saved page draws every typed character with
// ink and mutool warns of no glyph it could not load; pdftotext reads what was typed.
TEST_F(ParagraphCidGlyphsTest, TypedCharactersAreDrawnFromAFontThatHoldsThem)
{
    AllowMessages("non-embedded font using identity encoding"); // Ryumin, drawn by a face of its collection
    struct Case {
        const char* file;
        const char* starts; // the paragraph's first characters
        int at;             // caret index
        const char32_t* typed;
        const char* face; // part of the name of the font the typed glyphs are drawn in; null: refused
    };
    const Case cases[] = {
        // FandolSong, a CID-keyed CFF subset without ToUnicode (Adobe-GB1).
        {"cjk-cid-fonts/chinese-ctex.pdf", "镇上有一家", 2, U"\u6C34\u66DC", "DroidSansFallback"}, // 水曜: lacking
        {"cjk-cid-fonts/chinese-ctex.pdf", "镇上有一家", 2, U"\u4E66", "FandolSong"},              // 书: held
        {"cjk-cid-fonts/chinese-ctex.pdf", "店主姓李", 3, U"abc", "LMRoman10"},      // the paragraph's Latin face
        {"cjk-cid-fonts/chinese-ctex.pdf", "镇上有一家", 2, U"\U0002EBF0", nullptr}, // no face has it
        // IPAex Mincho, a CID TrueType subset whose glyph ids are Adobe-Japan1 CIDs.
        {"cjk-cid-fonts/japanese-uplatex-ipaex.pdf", "町のはずれ", 3, U"\u306C\u6C34", "DroidSansFallback"}, // ぬ水
        {"cjk-cid-fonts/japanese-uplatex-ipaex.pdf", "町のはずれ", 3, U"\u304C", "IPAexMincho"}, // が: held
        // Ryumin, named and not embedded: the reader supplies every character of its collection.
        {"cjk-cid-fonts/japanese-uplatex-ryumin.pdf", "町のはずれ", 3, U"\u306C\u6C34\u304C", "Ryumin"},
        {"cjk-cid-fonts/japanese-uplatex-ryumin.pdf", "町のはずれ", 3, U"\U0002EBF0", nullptr},
        // Its widths name no Latin letter (a reader would draw one a full em wide): a serif face,
        // as the font's descriptor says it is, in a paragraph without Latin words.
        {"cjk-cid-fonts/japanese-uplatex-ryumin.pdf", "町のはずれ", 3, U"abc", "DejaVuSerif"},
        // ReportLab's built-in fonts, not embedded, under the predefined UCS-2 CMaps: a code is
        // its character, not its CID (a space is CID 1, the half-width letters the CIDs its widths
        // name); every character of the collection goes in under the font's own code, the Latin
        // letters too.
        {"reportlab-cid/korean-myeongjo.pdf", "man - ", 6, U"\uC555\uCD95", "HYSMyeongJo"}, // 압축
        {"reportlab-cid/korean-myeongjo.pdf", "man - ", 3, U"abc", "HYSMyeongJo"},
        {"reportlab-cid/chinese-song.pdf", "man - ", 6, U"\u6C34\u66DC", "STSong"}, // 水曜
        {"reportlab-cid/chinese-song.pdf", "man - ", 3, U"abc", "STSong"},
        {"reportlab-cid/japanese-mincho.pdf", "chfn - ", 7, U"\u306C\u6C34", "HeiseiMin"}, // ぬ水
        {"reportlab-cid/japanese-mincho.pdf", "chfn - ", 4, U"abc", "HeiseiMin"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString typed = QString::fromUcs4(c.typed);
        SCOPED_TRACE(std::string(c.file) + " " + c.starts + " + " + typed.toStdString());
        const QString page = vtest::RealCorpusFile(QString::fromUtf8(c.file)).path;
        AnalysedPage a = OpenAnalysed(page);
        IPdfEngineParagraph* p = Starting(a.analyser.get(), QString::fromUtf8(c.starts));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->GetEditability(), 1);
        const QString text = p->GetText(0, -1);
        Ptr<IPdfEngineFont> font(p->GetFontAt(c.at));
        ASSERT_TRUE(font);
        const std::u32string chars(c.typed);
        const int typedCount = p->InsertText(c.at, font.get(), 0, 0, chars, -1, -1, -1, nullptr);
        if (!c.face) {
            EXPECT_EQ(typedCount, 0);
            EXPECT_EQ(p->GetRefusal(), int(kPdfParaRefusedNoFace));
            EXPECT_EQ(p->IsModified(), 0);
            continue;
        }
        ASSERT_EQ(typedCount, int(chars.size())) << p->GetRefusal();
        ASSERT_EQ(p->Commit(), 1);
        const QString saved = SaveChecked(a.doc.get(), QStringLiteral("typed-%1.pdf").arg(n++));
        EXPECT_EQ(vtest::GlyphWarnings(saved, 1), vtest::GlyphWarnings(page, 1));
        EXPECT_TRUE(Text(saved).contains(text.left(c.at) + typed + text.mid(c.at, 4))) << Text(saved).toStdString();
        const std::vector<vtest::PdfGlyph> glyphs =
            TypedGlyphs(vtest::PdfGlyphs(page, 1), vtest::PdfGlyphs(saved, 1), typed);
        ASSERT_EQ(glyphs.size(), chars.size());
        for (const vtest::PdfGlyph& g : glyphs)
            EXPECT_TRUE(g.font.contains(QLatin1String(c.face))) << g.font.toStdString();
        EXPECT_TRUE(vtest::InklessGlyphs(saved, 1, glyphs).empty());
    }
}
