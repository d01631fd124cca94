// The reasons the engine and the platform layer word in English reach the user in the interface
// language: every sentence those layers' sources hold is one the table knows, and each reads as the
// chosen language file says, a nested reason included.
#include "app/EngineReasons.h"
#include "app/Language.h"
#include "tests/app/LanguageFilesTest.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The texts of the QStringLiteral(...) calls in a piece of source, adjacent literals joined.
QStringList LiteralsIn(const QString& source)
{
    static const QRegularExpression call(R"re(QStringLiteral\(((?:\s*"(?:[^"\\]|\\.)*")+)\s*\))re"),
        piece(R"re("((?:[^"\\]|\\.)*)")re");
    QStringList texts;
    for (auto it = call.globalMatch(source); it.hasNext();) {
        QString text;
        const QString pieces = it.next().captured(1);
        for (auto p = piece.globalMatch(pieces); p.hasNext();)
            text += p.next().captured(1);
        texts << text;
    }
    return texts;
}

// The literals of a piece of source that read as words to a person (two words or more) and that
// the table does not know. Keys and file patterns are single tokens and pass; so do names of more
// than one word (font families such as "Latin Modern Roman"), every word of which is capitalised,
// as no sentence of the engine's is.
QStringList UntranslatedReasonsIn(const QString& source)
{
    static const QRegularExpression worded(QStringLiteral("[A-Za-z]{2,} +[A-Za-z]{2,}")),
        lowerWord(QStringLiteral("(^|[^A-Za-z])[a-z]"));
    const QStringList known = KnownEngineReasons();
    QStringList missing;
    for (const QString& text : LiteralsIn(source))
        if (text.contains(worded) && text.contains(lowerWord) && !known.contains(text) && !missing.contains(text))
            missing << text;
    return missing;
}

// Every source file of the engine and the platform layer, with its path for the messages.
QMap<QString, QString> LowerLayerSources()
{
    QMap<QString, QString> sources;
    for (const char* layer : {"engine", "platform"}) {
        QDirIterator it(QStringLiteral(VOREL_SOURCE_DIR "/") + layer, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                sources.insert(f.fileName(), QString::fromUtf8(f.readAll()));
        }
    }
    return sources;
}

class EngineReasons : public LanguageFilesTest {};

TEST_F(EngineReasons, EveryReasonOfTheEngineAndPlatformSourcesIsKnown)
{
    const QMap<QString, QString> sources = LowerLayerSources();
    ASSERT_GE(sources.size(), 100) << "the engine's and platform's sources were not found";
    int worded = 0;
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        for (const QString& text : LiteralsIn(it.value()))
            worded += text.contains(' ');
        for (const QString& text : UntranslatedReasonsIn(it.value()))
            ADD_FAILURE() << it.key().toStdString() << ": no translation for \"" << text.toStdString() << '"';
    }
    EXPECT_GE(worded, 80) << "the scan found too few reasons";

    // The scan reports a new sentence, also one split over lines, and lets known reasons, names
    // and keys pass.
    const QString planted = R"src(
        return QStringLiteral("The page cannot be read.");
        *error = QStringLiteral("The widget "
                                "melted: %1").arg(why);
        key = QStringLiteral("ToUnicode");
        family = QStringLiteral("Latin Modern Roman");
        *error = QStringLiteral("Font missing");
        name = QStringLiteral("/.stage-XXXXXX.pdf");
    )src";
    EXPECT_EQ(UntranslatedReasonsIn(planted), (QStringList{"The widget melted: %1", "Font missing"}));
}

// Sample values for a reason's placeholders: a reason that repeats "%1" repeats its value.
QString Filled(const QString& reason) { return QString(reason).replace("%1", "4711").replace("%2", "0815"); }

TEST_F(EngineReasons, EveryKnownReasonReadsInEachShippedLanguage)
{
    const QStringList known = KnownEngineReasons();
    ASSERT_GE(known.size(), 80);
    const int shipped[] = {13, 15, 17, 28, 23, 6, 7, 32, 30, 26};
    for (int language : shipped) {
        ASSERT_TRUE(LoadLanguage(language)) << language;
        for (const QString& reason : known) {
            SCOPED_TRACE(reason.toStdString());
            const QString shown = TranslateEngineReason(Filled(reason));
            EXPECT_FALSE(shown.isEmpty()) << language;
            EXPECT_NE(shown, Filled(reason)) << language << " shows it in English";
            EXPECT_EQ(shown.contains("4711"), reason.contains("%1")) << language << ": " << shown.toStdString();
            EXPECT_EQ(shown.contains("0815"), reason.contains("%2")) << language << ": " << shown.toStdString();
            EXPECT_FALSE(shown.contains(QRegularExpression("%[0-9]"))) << language << ": " << shown.toStdString();
        }
    }
}

TEST_F(EngineReasons, NestedAndUnknownReasonsAreHandledAsGiven)
{
    // English: the lower layer's words, in the built-in texts.
    EXPECT_EQ(TranslateEngineReason("The signature is empty."), "The signature is empty.");
    EXPECT_EQ(TranslateEngineReason("Something the table does not know."), "Something the table does not know.");
    EXPECT_EQ(TranslateEngineReason(QString()), QString());

    ASSERT_TRUE(LoadLanguage(15)); // German
    struct Case {
        const char* given;
        const char* shown;
    } cases[] = {
        // A nested cause is translated inside its frame, a path stays as given.
        {"The PDF file could not be written: The disk is full: there is not enough free space in /media/usb %1 "
         "to write “Bericht.pdf”.",
         "Die PDF-Datei konnte nicht geschrieben werden: Der Datenträger ist voll: In /media/usb %1 ist nicht genug "
         "freier Speicherplatz, um „Bericht.pdf“ zu schreiben."},
        {"No compressed copy showed the same pages as the original (the fonts of page 3 differ).",
         "Keine komprimierte Kopie zeigte dieselben Seiten wie das Original (die Schriften von Seite 3 weichen ab)."},
        {"The image is too large (20000 x 300 pixels).", "Das Bild ist zu groß (20000 x 300 Pixel)."},
        // The more particular of two reasons that both fit is the one read.
        {"it is of another version", "es hat eine andere Version"},
        {"/opt/vorel/vorel_print.so is of another version", "/opt/vorel/vorel_print.so hat eine andere Version"},
        // A system's text in the place of a cause stays as the system gave it.
        {"The file cannot be opened: Permission denied", "Die Datei kann nicht geöffnet werden: Permission denied"},
        // A repeated placeholder stands for one value: two different numbers are not this reason.
        {"The picture is too large for a signature (at most 5 x 6 pixels).",
         "The picture is too large for a signature (at most 5 x 6 pixels)."},
        // Only the whole reason counts, not a known sentence inside another.
        {"Note: The signature is empty.", "Note: The signature is empty."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateEngineReason(QString::fromUtf8(c.given)).toStdString(), c.shown);
}

} // namespace
