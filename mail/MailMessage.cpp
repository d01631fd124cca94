/*
 * Address text becomes a list here: each kind of line break is first turned into a semicolon, so
 * one split handles them all, and trimming precedes the empty and duplicate tests.
 */
#include "mail/MailMessage.h"

QStringList CMailMessage::ParseAddresses(const QString& text)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    QString joined = text;
    joined.replace(QLatin1String("\r\n"), QLatin1String(";"));
    joined.replace(QLatin1Char('\n'), QLatin1Char(';'));
    for (QString piece : joined.split(QLatin1Char(';'))) {
        while (piece.endsWith(QLatin1Char(' ')))
            piece.chop(1);
        while (piece.startsWith(QLatin1Char(' ')))
            piece.remove(0, 1);
        if (!piece.isEmpty() && !out.contains(piece))
            out.append(piece);
    }
    return out;
}
