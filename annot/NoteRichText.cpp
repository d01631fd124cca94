/*
 * Carries the formatting of a comment's rich text over an edit of its plain text. The old rich
 * text is loaded into a Qt text document, the one changed stretch is found by comparing its plain
 * text with the new one, and that stretch alone is replaced. The document is then written out
 * again as XHTML, so the result is rebuilt from character formats and does not repeat the source
 * markup.
 */
#include "annot/NoteRichText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace {

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

// The inline style of a run of text, as the rich text of comments writes it.
QString StyleOf(const QTextCharFormat& f)
{
    QStringList style;
    if (f.fontWeight() >= QFont::DemiBold)
        style << QStringLiteral("font-weight:bold");
    if (f.fontItalic())
        style << QStringLiteral("font-style:italic");
    // One decoration at most is written: underline wins when a run is also struck out.
    if (f.fontUnderline() || f.fontStrikeOut())
        style << QStringLiteral("text-decoration:%1").arg(f.fontUnderline() ? "underline" : "line-through");
    // Colour and size are written only where the run sets them itself; a plain run yields an empty
    // style and gets no span.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        style << QStringLiteral("color:%1").arg(f.foreground().color().name());
    if (f.hasProperty(QTextFormat::FontPointSize))
        style << QStringLiteral("font-size:%1pt").arg(f.fontPointSize());
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
        style << QStringLiteral("font-family:%1").arg(families.first());
    return style.join(QLatin1Char(';'));
}

QString ToXhtml(const QTextDocument& doc)
{
    QString out = QStringLiteral("<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\">");
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        out += QStringLiteral("<p>");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QString style = StyleOf(fragment.charFormat());
            const QString text = Escaped(fragment.text());
            out += style.isEmpty() ? text : QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text);
        }
        out += QStringLiteral("</p>");
    }
    return out + QStringLiteral("</body>");
}

} // namespace

QString RichTextAfterEdit(const QString& rich, const QString& after)
{
    QString html = rich;
    // The reader takes HTML: the XML declaration would show as text.
    if (html.startsWith(QLatin1String("<?xml"))) {
        // A declaration without its end leaves no text, so the result is empty.
        const int end = html.indexOf(QLatin1String("?>"));
        html = end < 0 ? QString() : html.mid(end + 2);
    }
    QTextDocument doc;
    doc.setHtml(html);
    const QString was = doc.toPlainText();
    if (was.trimmed().isEmpty())
        return {};
    if (was == after)
        return ToXhtml(doc);
    int head = 0;
    while (head < was.size() && head < after.size() && was[head] == after[head])
        ++head;
    // The tail may not reach into the head, or repeated letters would count twice. From "one two"
    // to "one big two" the head is 4 and the tail 3: nothing is removed and "big " is inserted at
    // 4.
    int tail = 0;
    while (tail < was.size() - head && tail < after.size() - head &&
           was[was.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // Read before the removal, while the old characters still stand around the change.
    QTextCursor before(&doc);
    before.setPosition(head);
    const QTextCharFormat format = before.charFormat(); // of the character before the change
    QTextCursor change(&doc);
    change.setPosition(head);
    change.setPosition(int(was.size() - tail), QTextCursor::KeepAnchor);
    change.removeSelectedText();
    change.insertText(after.mid(head, after.size() - head - tail), format);
    return ToXhtml(doc);
}
