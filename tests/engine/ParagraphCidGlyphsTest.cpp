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
#include "engine/mupdf/para/MuParaLookalike.h"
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

// A word typed where the paragraph's font lacks its letters stands in one face, whether it comes
// as one input-method commit or one key at a time (each key written before the next, as the
// touch-up tool types): each letter's own choice would split "мѧсо" between DejaVu Serif and the
// face that has ѧ, or leave a letter typed after one in an added face there though the page's font
// holds it. Letters the page's font holds stay in it. Typed at a line's end, inside the paragraph
// and at its end; undo gives back every pixel.
TEST_F(ParagraphCidGlyphsTest, ATypedWordStandsInOneFace)
{
    AllowMessages("non-embedded font using identity encoding");
    struct Case {
        const char* file;
        const char* starts; // the paragraph's first characters
        const char32_t* typed;
        std::vector<const char*> faces; // part of the name of each typed glyph's font; one: the whole word's
    };
    const Case cases[] = {
        // Ryumin, not embedded, has no Latin or Cyrillic letter: the word comes from installed
        // faces, DejaVu Serif lacking ѧ.
        {"cjk-cid-fonts/japanese-uplatex-ryumin.pdf", "町のはずれ", U"abc", {"DejaVuSerif"}},
        {"cjk-cid-fonts/japanese-uplatex-ryumin.pdf", "町のはずれ", U"\u043C\u0467\u0441\u043E", {"LiberationSerif"}},
        // Ideographs the IPAex subset lacks come from one face; kana it holds stay in it, also
        // when typed after an ideograph of an installed face.
        {"cjk-cid-fonts/japanese-uplatex-ipaex.pdf", "町のはずれ", U"\u306C\u6C34\u66DC", {"DroidSansFallback"}},
        {"cjk-cid-fonts/japanese-uplatex-ipaex.pdf",
         "町のはずれ",
         U"\u304C\u6C34\u304C",
         {"IPAexMincho", "DroidSansFallback", "IPAexMincho"}},
        // The ReportLab fonts hold Latin letters but not ā: only ā comes from an installed face.
        // A WeasyPrint page's subset of DejaVu Serif lacks X, Y and Z: they come from DejaVu Serif,
        // not the maths face with DejaVu Serif's letters that fontconfig puts nearer to "DejaVu";
        // its bold sans heading lacks q and x.
        {"own-sources/columns-weasyprint.pdf", "Typographers", U"XYZ", {"DejaVuSerif"}},
        {"own-sources/columns-weasyprint.pdf", "Keeping a", U"Zqx", {"DejaVuSans-Bold"}},
        {"reportlab-cid/chinese-song.pdf", "man - ", U"ab\u0101c", {"STSong", "STSong", "DejaVuSerif", "STSong"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString typed = QString::fromUcs4(c.typed);
        const QString page = vtest::RealCorpusFile(QString::fromUtf8(c.file)).path;
        const QImage original = MutoolRender(page, 1, 72);
        const std::vector<vtest::PdfGlyph> before = vtest::PdfGlyphs(page, 1);
        AnalysedPage a = OpenAnalysed(page);
        IPdfEngineParagraph* p = Starting(a.analyser.get(), QString::fromUtf8(c.starts));
        ASSERT_TRUE(p) << c.file;
        const unsigned id = p->GetId();
        const QString text = p->GetText(0, -1);
        // The paragraph's start, its first line's end, a place inside it, its end.
        const std::vector<int> places = {0, p->GetLineEnd(0), p->GetCharCount() / 2, p->GetCharCount()};
        int typedPlaces = 0;
        for (const int at : places)
            for (const bool keys : {false, true}) {
                SCOPED_TRACE(std::string(c.file) + " + " + typed.toStdString() + " at " + std::to_string(at) +
                             (keys ? " one key at a time" : " as one commit"));
                Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
                if (keys) {
                    int refusal = 0;
                    ASSERT_EQ(TypeAt(a.analyser.get(), id, at, typed, undo.get(), &refusal), Typed::Done) << refusal;
                } else {
                    p = a.analyser->GetParagraphById(id);
                    const int in = p->InsertText(at, nullptr, 0, 0, c.typed, -1, -1, -1, undo.get());
                    // A full line of a justified column has no room for a word: typed where it has.
                    if (in == 0 && p->GetRefusal() == kPdfParaRefusedNoRoom)
                        break;
                    ASSERT_EQ(in, int(typed.size())) << p->GetRefusal();
                    ASSERT_EQ(p->Commit(), 1) << p->GetRefusalReason().toStdString();
                    ++typedPlaces;
                }
                const QString saved = SaveChecked(a.doc.get(), QStringLiteral("word-%1.pdf").arg(n++));
                EXPECT_TRUE(Text(saved)
                                .remove(QLatin1Char(' '))
                                .contains(QString(text.left(at)).remove(QLatin1Char(' ')).right(4) + typed +
                                          QString(text.mid(at)).remove(QLatin1Char(' ')).left(4)))
                    << Text(saved).toStdString();
                const std::vector<vtest::PdfGlyph> glyphs = TypedGlyphs(before, vtest::PdfGlyphs(saved, 1), typed);
                ASSERT_EQ(glyphs.size(), size_t(typed.size()));
                for (size_t i = 0; i < glyphs.size(); ++i) {
                    const vtest::PdfGlyph& g = glyphs[i];
                    if (c.faces.size() == 1) {
                        EXPECT_EQ(g.font.toStdString(), glyphs.front().font.toStdString()) << g.text.toStdString();
                    }
                    EXPECT_TRUE(g.font.contains(QLatin1String(c.faces[std::min(i, c.faces.size() - 1)])))
                        << g.text.toStdString() << " in " << g.font.toStdString();
                }
                EXPECT_TRUE(vtest::InklessGlyphs(saved, 1, glyphs).empty());
                ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
                EXPECT_EQ(PixelsChangedOutside(
                              original, MutoolRender(SaveChecked(a.doc.get(), QStringLiteral("undone.pdf")), 1, 72), {},
                              nullptr),
                          0);
            }
        EXPECT_GE(typedPlaces, 2) << c.file;
    }
}

// The face a CJK character typed beside text in a font comes from, chosen over a table of installed
// faces (their names as fontconfig gives them, localised ones too), not the machine's: of the
// language of the text (Hangul Korean, kana Japanese, ideographs the language the font's name says)
// and of the font's design (Myeongjo, Batang, Mincho, Song and Ming serif; Gothic, Dotum, Kaku
// Gothic and Hei sans). The faces stand in the order fontconfig tries them, the wrong ones first.
TEST(CjkFaceChoice, TypedTextTakesAFaceOfTheFontsDesignAndLanguage)
{
    const std::vector<mupara::InstalledFace> installed = {
        {{QStringLiteral("Droid Sans Fallback")}},
        {{QStringLiteral("Noto Sans CJK JP")}},
        {{QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")}},
        {{QStringLiteral("Noto Sans CJK KR")}},
        {{QStringLiteral("WenQuanYi Zen Hei")}},
        {{QStringLiteral("은 돋움"), QStringLiteral("UnDotum")}},
        {{QStringLiteral("Noto Sans CJK SC")}},
        {{QStringLiteral("Noto Serif CJK JP")}},
        {{QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝")}},
        {{QStringLiteral("AR PL UMing CN")}},
        {{QStringLiteral("은 바탕"), QStringLiteral("UnBatang")}},
        {{QStringLiteral("Noto Serif CJK KR")}},
    };
    struct Case {
        const char* font; // the paragraph's font, as a page names it
        char32_t c;
        const char* face; // the first family of the face chosen; null: the name says nothing
    };
    const Case cases[] = {
        // Korean fonts: ReportLab's and Acrobat's built-in ones, Windows', Nanum.
        {"HYSMyeongJo-Medium", U'\uD55C', "은 바탕"},
        {"AdobeMyungjoStd-Medium", U'\uD55C', "은 바탕"},
        {"Batang", U'\u6C34', "은 바탕"},
        {"HYGoThic-Medium", U'\uD55C', "Noto Sans CJK KR"},
        {"ABCDEF+NanumGothic", U'\uD55C', "Noto Sans CJK KR"},
        {"NotoSansCJKkr-Regular", U'\u6C34', "Noto Sans CJK KR"},
        // Japanese: Heisei Mincho is a serif face though its name holds "Hei".
        {"HeiseiMin-W3", U'\u306C', "Noto Serif CJK JP"},
        {"HeiseiKakuGo-W5", U'\u6C34', "Noto Sans CJK JP"},
        {"KozMinPr6N-Regular", U'\u6C34', "Noto Serif CJK JP"},
        {"Ryumin-Light", U'\u6C34', "Noto Serif CJK JP"},
        {"MS-Mincho", U'\u6C34', "Noto Serif CJK JP"},
        {"MS-PGothic", U'\u306C', "Noto Sans CJK JP"},
        {"ABCDEF+IPAexMincho", U'\u6C34', "Noto Serif CJK JP"},
        // Chinese: Song, Ming and Sung serif, Hei sans; a region in the name.
        {"STSong-Light", U'\u6C34', "AR PL UMing CN"},
        {"MSung-Light", U'\u6C34', "AR PL UMing CN"},
        {"MingLiU", U'\u6C34', "AR PL UMing CN"},
        {"SimSun", U'\u6C34', "AR PL UMing CN"},
        {"ABCDEF+FandolSong-Regular", U'\u6C34', "AR PL UMing CN"},
        {"SimHei", U'\u6C34', "WenQuanYi Zen Hei"},
        {"MicrosoftYaHei", U'\u6C34', "WenQuanYi Zen Hei"},
        {"HiraginoSansGB-W3", U'\u6C34', "WenQuanYi Zen Hei"},
        // Hangul and kana keep their language in a paragraph of another, and its design.
        {"STSong-Light", U'\uD55C', "은 바탕"},
        {"HYGoThic-Medium", U'\u306C', "Noto Sans CJK JP"},
        // A Latin font: its design where its name says it, any face otherwise.
        {"DejaVuSans", U'\u6C34', "Droid Sans Fallback"},
        {"DejaVuSans", U'\uD55C', "Noto Sans CJK KR"},
        {"LiberationSerif", U'\u306C', "Noto Serif CJK JP"},
        {"Helvetica", U'\u6C34', nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " + " + QString::fromUcs4(&c.c, 1).toStdString());
        const mupara::CjkChoice choice = mupara::CjkChoiceFor(c.c, QString::fromUtf8(c.font));
        if (!c.face) {
            EXPECT_FALSE(choice.takes);
            continue;
        }
        ASSERT_TRUE(choice.takes);
        const auto chosen = std::find_if(installed.begin(), installed.end(), choice.takes);
        ASSERT_NE(chosen, installed.end());
        EXPECT_EQ(chosen->families.front().toStdString(), c.face);
    }
}
