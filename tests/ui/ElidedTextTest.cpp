// A message that names a file fits its box by shortening the name, never its own words.
#include "ui/ElidedText.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

int HeightOf(const QFont& font, int width, const QString& text)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height();
}

TEST(NameInMessage, TheNameIsShortenedAndTheQuestionStaysWhole)
{
    QFont font = QApplication::font();
    font.setPixelSize(22);
    font.setBold(true);
    const QFontMetrics fm(font);
    const QString question =
        QStringLiteral("Die Datei „%s“ wurde geändert. Möchten Sie sie vor dem Schließen speichern?");
    const QString tail = question.mid(question.indexOf(QLatin1String("%s")) + 2);
    const int width = 360, twoLines = 2 * fm.lineSpacing() + 2;
    const struct {
        const char* name;
        int height;
        bool whole; // the name shows unshortened
    } cases[] = {
        {"a.pdf", 10 * fm.lineSpacing(), true},
        {"Quarterly report for the board of directors 2026 final", 10 * fm.lineSpacing(), false},
        {"Quarterly report for the board of directors 2026 final", twoLines, false},
        {"Quarterly_report_for_the_board_of_directors_2026_final_and_then_some_more", 8 * fm.lineSpacing(), false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        int needed = 0;
        const QString text = FitNameInMessage(question, name, font, width, c.height, &needed);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.endsWith(tail)) << "the question is whole";
        EXPECT_EQ(text.contains(name), c.whole);
        EXPECT_EQ(text.contains(QChar(0x2026)), !c.whole);
        EXPECT_EQ(needed, HeightOf(font, width, text));
        // Within the box, unless even a short name leaves too little room; then it says so.
        if (needed > c.height)
            EXPECT_EQ(c.height, twoLines);
        else
            EXPECT_LE(needed, c.height);
        // No shortened name is narrower than a third of the box unless the name is.
        if (!c.whole) {
            const int at = question.indexOf(QLatin1String("%s"));
            const QString shown = text.mid(at, text.size() - question.size() + 2);
            EXPECT_GE(fm.horizontalAdvance(shown) + fm.horizontalAdvance(QStringLiteral("WW")), width / 3);
            EXPECT_LE(fm.horizontalAdvance(shown), width);
        }
    }
}

} // namespace
