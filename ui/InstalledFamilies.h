#pragma once
// The families of a font request narrowed to those installed. The toolkit answers a family it does
// not hold with fontconfig's whole substitution sort for it (several million instructions each,
// on the window thread at start) before it tries the next family of the request; asking only for
// families the font list holds skips that, and the first installed one is what a user sees.

#include <QFontDatabase>
#include <QStringList>

// `wanted` in order, less the families the font list lacks; all of it when none is installed (the
// toolkit's own substitution then picks one).
inline QStringList InstalledFamilies(const QStringList& wanted)
{
    const QStringList installed = QFontDatabase::families();
    QStringList found;
    for (const QString& family : wanted)
        if (installed.contains(family, Qt::CaseInsensitive))
            found << family;
    return found.isEmpty() ? wanted : found;
}
