#pragma once
// The fonts of the interface. The toolkit answers a family it does not hold with fontconfig's whole
// substitution sort for it (several million instructions each, on the window thread at start)
// before it tries the next family of the request; asking only for families the font list holds
// skips that, and the first installed one is what a user sees. The toolkit also makes a font engine
// (a fontconfig match) per distinct request and a fallback list (a fontconfig sort) per first family
// and style hint: every interface font asks for the same families with the same hint, so the first
// screen's fonts share one fallback list, and fonts of one size and weight one engine.

#include "app/Language.h"
#include "app/fonts/FontTables.h"
#include "platform/LogFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>
#include <QStringList>

#include <algorithm>

// `wanted` in order, less the families the font list lacks; all of it when none is installed (the
// toolkit's own substitution then picks one).
inline QStringList InstalledFamilies(const QStringList& wanted)
{
    // A family's styles are looked up by its name, where the whole list of families is built anew
    // on every call.
    QStringList found;
    for (const QString& family : wanted)
        if (!QFontDatabase::styles(family).isEmpty())
            found << family;
    return found.isEmpty() ? wanted : found;
}

// The faces of an East Asian interface language, in the order they are preferred (none for the
// others). Its text takes its letters from the first installed one that holds them: left to the
// toolkit's own fallback, kanji and kana could each come from another face.
inline QStringList EastAsianFaces(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Japanese:
        return FontTables::FallbackFacesForCharset(SHIFTJIS_CHARSET);
    case QLocale::Korean:
        return FontTables::FallbackFacesForCharset(HANGUL_CHARSET);
    case QLocale::Chinese:
        return FontTables::FallbackFacesForCharset(
            locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::HongKong ? CHINESEBIG5_CHARSET
                                                                                             : GB2312_CHARSET);
    default:
        return {};
    }
}

// The named face, then the usual desktop faces standing in where it is not installed, then those
// of an East Asian interface language.
inline QStringList InterfaceFamiliesFor(const QLocale& locale, const QString& face = QStringLiteral("Segoe UI"))
{
    return InstalledFamilies(QStringList{face, QStringLiteral("Noto Sans"), QStringLiteral("Cantarell"),
                                         QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")} +
                             EastAsianFaces(locale));
}

inline QStringList InterfaceFamilies(const QString& face = QStringLiteral("Segoe UI"))
{
    return InterfaceFamiliesFor(GetInterfaceLocale(), face);
}

inline QFont InterfaceFont(int pixelSize, QFont::Weight weight, const QString& face = QStringLiteral("Segoe UI"))
{
    QFont font;
    font.setFamilies(InterfaceFamilies(face));
    font.setPixelSize(std::max(1, pixelSize));
    font.setWeight(weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// The application's default font (what line edits and dialogs are made with): the platform's size
// in the interface's families, so its text shares their fallback list and faces.
inline QFont InterfaceDefaultFont(const QFont& platformDefault)
{
    QFont font = platformDefault;
    font.setFamilies(InterfaceFamilies());
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Makes the application's default font the interface's (before the first window is made).
inline void UseInterfaceDefaultFont()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setFont(InterfaceDefaultFont(QApplication::font()));
}
