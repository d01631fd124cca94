/*
 * Translates English reason texts from the lower layers by recognising them in a table of
 * sentences. Each sentence is turned into a regular expression whose placeholders become capture
 * groups; the first row that matches the whole reason supplies the id of the localized text. The
 * captured parts go through the same translation before they are filled in, so a cause nested in
 * another reason is translated as well. A text that matches no row comes back unchanged.
 */
#include "app/EngineReasons.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

#include <QRegularExpression>

namespace {

// One row of the table. The sentence has to equal the lower layer's wording in case and
// punctuation, since matching is exact: "the document cannot be rewritten" and "The document
// cannot be rewritten." are separate rows. Placeholders must be numbered from 1 without gaps,
// because TranslateEngineReason uses the number as an index.
struct Reason {
    const char* english; // as the lower layer words it; "%1", "%2": what it puts in
    // The localized text may place "%1" and "%2" in another order than the English one, since the
    // values are filled in by number and not by position.
    UINT textId;
};

// A reason that starts with a placeholder stays last: its pattern takes any start.
constexpr Reason kReasons[] = {
    // The touch-up tool's refusals of a paragraph or an object.
    {"The text is used as a clipping path.", IDS_REFUSE_CLIPPING},
    {"The text object also holds tags, replacement text, graphics or state changes that editing would lose.",
     IDS_REFUSE_FOREIGN},
    {"The text uses a Type 3 font.", IDS_REFUSE_TYPE3},
    {"Vertical text cannot be edited.", IDS_REFUSE_VERTICAL},
    {"The text is invisible (for example recognised text over a scanned image).", IDS_REFUSE_INVISIBLE},
    {"The text changes its transformation inside a text object.", IDS_REFUSE_MOVED},
    {"The text has an unusual size, scaling or spacing.", IDS_REFUSE_UNUSUAL_SIZE},
    {"The text is painted with a pattern.", IDS_REFUSE_PATTERN},
    {"The font has no usable encoding or ToUnicode map for its characters.", IDS_REFUSE_NO_UNICODE},
    {"Right-to-left text cannot be edited.", IDS_REFUSE_RIGHT_TO_LEFT},
    {"Text with combining marks cannot be edited.", IDS_REFUSE_COMBINING},
    {"Skewed text cannot be edited.", IDS_REFUSE_SKEWED},
    {"The text has readings (ruby) set above its words, which editing would leave behind.", IDS_REFUSE_RUBY},
    {"Mirrored text cannot be edited.", IDS_REFUSE_MIRRORED},
    {"The text is in a hidden layer.", IDS_REFUSE_HIDDEN_LAYER},
    {"The page content has %1 damaged operators.", IDS_REFUSE_DAMAGED_OPERATORS},
    {"The page content has %1 operators with a wrong number of operands.", IDS_REFUSE_BAD_OPERANDS},
    {"A token of the page content is split between two streams.", IDS_REFUSE_SPLIT_TOKEN},
    {"The paragraph is no longer on the page.", IDS_REFUSE_GONE},
    {"The page's text could not be kept as it was.", IDS_PARA_REFUSED_NOT_KEPT},
    {"The page's text in the font %1 could not be kept as it was.", IDS_PARA_REFUSED_NOT_KEPT_FONT},
    // Written files, images, signatures, compression, security and modules.
    {"The file could not be written.", IDS_FILE_NOT_WRITTEN},
    {"The folder %1 does not exist.", IDS_FOLDER_MISSING},
    {"The picture is too large for a signature (at most %1 x %1 pixels).", IDS_SIGN_PICTURE_TOO_LARGE},
    {"The PDF rewriting module is not available: %1", IDS_REASON_QPDF_MISSING},
    {"it is of another version", IDS_REASON_OTHER_VERSION},
    {"The file's own security cannot be kept with new permissions.", IDS_REASON_SECURITY_NOT_KEPT},
    {"The permissions could not be sealed.", IDS_REASON_PERMISSIONS_NOT_SEALED},
    {"There is no protection to copy.", IDS_REASON_NO_PROTECTION},
    {"Unknown encryption algorithm.", IDS_REASON_UNKNOWN_ALGORITHM},
    {"page %1 of the copy cannot be read", IDS_REASON_COPY_PAGE_UNREADABLE},
    {"the text of page %1 differs", IDS_REASON_COPY_TEXT_DIFFERS},
    {"the fonts of page %1 differ", IDS_REASON_COPY_FONTS_DIFFER},
    {"page %1 does not draw as the original", IDS_REASON_COPY_DRAWS_OTHERWISE},
    {"the copy cannot be read", IDS_REASON_COPY_UNREADABLE},
    {"the original cannot be read again", IDS_REASON_ORIGINAL_UNREADABLE},
    {"the copy does not open with the original's password", IDS_REASON_COPY_PASSWORD},
    {"the copy's security differs from the original's", IDS_REASON_COPY_SECURITY},
    {"the copy has a different number of pages", IDS_REASON_COPY_PAGE_COUNT},
    {"the document cannot be rewritten", IDS_REASON_NOT_REWRITTEN_LOWER},
    {"The output cannot replace the source file.", IDS_REASON_OUTPUT_IS_SOURCE},
    {"The document is not open.", IDS_REASON_DOCUMENT_NOT_OPEN},
    {"Cannot write in the folder %1.", IDS_REASON_FOLDER_NOT_WRITABLE},
    {"The document cannot be rewritten.", IDS_REASON_NOT_REWRITTEN},
    {"No compressed copy showed the same pages as the original (%1).", IDS_REASON_NO_FAITHFUL_COPY},
    {"nothing to save", IDS_REASON_NOTHING_TO_SAVE},
    {"the document is not loaded", IDS_REASON_NOT_LOADED},
    {"reload the document before saving it with its own security", IDS_REASON_RELOAD_FOR_SECURITY},
    {"the file's protection cannot be read", IDS_REASON_PROTECTION_UNREADABLE},
    {"the document has no security of its own to keep", IDS_REASON_NO_OWN_SECURITY},
    {"the document cannot be written", IDS_REASON_NOT_WRITTEN_LOWER},
    {"The folder of %1 cannot be written to.", IDS_REASON_FOLDER_OF_NOT_WRITABLE},
    {"The PDF file cannot be started: %1", IDS_REASON_PDF_NOT_STARTED},
    {"The PDF file is not complete.", IDS_REASON_PDF_INCOMPLETE},
    {"The PDF file could not be written: %1", IDS_REASON_PDF_NOT_WRITTEN},
    {"No document to write the signature into.", IDS_REASON_SIGN_NO_DOCUMENT},
    {"The signature is empty.", IDS_REASON_SIGN_EMPTY},
    {"The signature page could not be made.", IDS_REASON_SIGN_PAGE_NOT_MADE},
    {"The signature page could not be made: %1", IDS_REASON_SIGN_PAGE_NOT_MADE_WHY},
    {"There is no page to place the signature on.", IDS_REASON_SIGN_NO_PAGE},
    {"The signature has no size.", IDS_REASON_SIGN_NO_SIZE},
    {"A signature cannot be placed into its own file.", IDS_REASON_SIGN_OWN_FILE},
    {"The signature file has no page.", IDS_REASON_SIGN_FILE_NO_PAGE},
    {"The signature file cannot be read: %1", IDS_REASON_SIGN_FILE_UNREADABLE},
    {"The image is too large (%1 x %2 pixels).", IDS_REASON_IMAGE_TOO_LARGE},
    {"The image is empty.", IDS_REASON_IMAGE_EMPTY},
    {"The file is not an image that can be read.", IDS_REASON_NOT_AN_IMAGE},
    {"The file cannot be opened: %1", IDS_REASON_FILE_NOT_OPENED},
    {"The image file is too large.", IDS_REASON_IMAGE_FILE_TOO_LARGE},
    {"The image data is damaged.", IDS_REASON_IMAGE_DAMAGED},
    {"A placed signature is changed with the Place Sign tool.", IDS_REASON_PLACED_SIGNATURE},
    {"The object is no longer on the page.", IDS_REASON_OBJECT_GONE},
    {"The page cannot be read.", IDS_REASON_PAGE_UNREADABLE},
    {"The image needs a size above zero.", IDS_REASON_IMAGE_NO_SIZE},
    {"The image could not be added to the page.", IDS_REASON_IMAGE_NOT_ADDED},
    {"The object is not an editable image.", IDS_REASON_NOT_EDITABLE_IMAGE},
    {"Text is edited as paragraphs.", IDS_REASON_TEXT_AS_PARAGRAPHS},
    {"Shadings cannot be edited.", IDS_REASON_SHADING},
    {"Grouped content (a form) cannot be edited.", IDS_REASON_FORM_XOBJECT},
    {"The object is in a hidden layer.", IDS_REASON_OBJECT_HIDDEN_LAYER},
    {"The object has no size.", IDS_REASON_OBJECT_NO_SIZE},
    {"The signature could not be added to the page.", IDS_REASON_SIGN_NOT_ADDED},
    {"The disk is full: there is not enough free space in %1 to write “%2”.", IDS_REASON_DISK_FULL},
    {"the path is too long for a socket", IDS_REASON_SOCKET_PATH_LONG},
    {"%1 is missing (looked beside the program in %2)", IDS_REASON_MODULE_MISSING},
    {"%1 does not load: %2", IDS_REASON_MODULE_NOT_LOADED},
    {"%1 has no entry %2", IDS_REASON_MODULE_NO_ENTRY},
    {"another instance listens there", IDS_REASON_OTHER_INSTANCE},
    {"%1 cannot be replaced.", IDS_PRINT_NOT_REPLACED},
    // A program module of another version than the program (printing); after the particular one.
    {"%1 is of another version", IDS_REASON_MODULE_OTHER_VERSION},
};

// The reason's words as an anchored pattern: each placeholder a group (a repeated one must repeat
// its text); numbers[k] is the placeholder number of group k + 1.
QRegularExpression PatternOf(const QString& english, QList<int>* numbers)
{
    // Compiled once and shared by later calls. It takes a single digit, so "%10" would be read as
    // "%1" followed by a literal 0.
    static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
    QString pattern;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(english); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The words between placeholders are escaped because the sentences contain characters with
        // a meaning in patterns, such as the full stop and the brackets in "(at most %1 x %1
        // pixels)".
        pattern += QRegularExpression::escape(english.mid(from, m.capturedStart() - from));
        const int number = m.captured(1).toInt();
        // Position of the number among those met so far. Groups are counted by first appearance,
        // so a sentence with "%2" before "%1" gives numbers = [2, 1].
        const qsizetype seen = numbers->indexOf(number);
        if (seen >= 0) {
            // A repeated placeholder becomes a back reference to its group. For "%1 x %1" the
            // second becomes \g{1}: "512 x 512" matches, "512 x 400" does not.
            pattern += QStringLiteral("\\g{%1}").arg(seen + 1);
        } else {
            numbers->append(number);
            // Lazy, so with two placeholders the first group ends at the earliest place where the
            // rest still fits. A group may also be empty.
            pattern += QStringLiteral("(.*?)");
        }
        from = m.capturedEnd();
    }
    // The words after the last placeholder. Without any placeholder, from is still 0 and the whole
    // sentence is added here.
    pattern += QRegularExpression::escape(english.mid(from));
    // Anchoring makes the pattern cover the whole reason. Without it, "The PDF file could not be
    // written: nothing to save" would already match the earlier row "nothing to save" and lose its
    // first half. It also forces a lazy group at the end to run to the last character.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

} // namespace

// Recursion ends because every sentence with a placeholder also has fixed words, so a captured
// part is always shorter than the reason it came from. Example: "No compressed copy showed the
// same pages as the original (page 3 of the copy cannot be read)." captures the inner sentence;
// that call captures "3", which matches no row and returns as it is.
QString TranslateEngineReason(const QString& reason)
{
    // The first match wins, so row order matters: "it is of another version" must be tried before
    // "%1 is of another version", which would match it too with "it" as the value.
    for (const Reason& r : kReasons) {
        // Has to start empty for each row, as PatternOf appends to it and takes numbers already
        // present for repeats.
        QList<int> numbers;
        const QRegularExpressionMatch m = PatternOf(QString::fromUtf8(r.english), &numbers).match(reason);
        if (!m.hasMatch())
            continue;
        // What the lower layer put in, in placeholder order; a nested reason is translated too.
        QStringList args(numbers.size());
        // Group 0 is the whole match, hence group + 1; the placeholder number, less one, picks the
        // slot. With numbers = [2, 1], the first group goes to args[1].
        for (qsizetype group = 0; group < numbers.size(); ++group)
            args[numbers[group] - 1] = TranslateEngineReason(m.captured(int(group + 1)));
        const QString text = LoadLangString(r.textId);
        // Counts distinct placeholders, so "%1 x %1" falls under case 1 and arg fills both places.
        switch (args.size()) {
        case 0:
            return text;
        case 1:
            return text.arg(args[0]);
        // Meant for exactly two values; a sentence with three would need a case of its own.
        // Passing both to one arg call fills them in a single pass, so a "%2" inside the first
        // value, say in a file name, is not replaced by the second.
        default:
            return text.arg(args[0], args[1]);
        }
    }
    return reason;
}

// Lists the sentences in table order with their placeholders unfilled. They are decoded as UTF-8
// because at least one holds curly quotation marks.
QStringList KnownEngineReasons()
{
    QStringList texts;
    for (const Reason& r : kReasons)
        texts << QString::fromUtf8(r.english);
    return texts;
}
