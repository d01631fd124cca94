/*
 * Holds the map that Registration objects fill with named steps, and the helpers steps use for
 * output paths, turn timing, finding the front window and reading numbers. The Context methods
 * here only read what the context and Qt already hold.
 */
#include "tests/driver/DriverStep.h"

#include "app/VorelPDFApp.h"
#include "platform/Wnd.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace drive {

std::map<QString, StepInfo>& Steps()
{
    // Built on the first call, so a static Registration in another source file finds it ready
    // whatever the initialization order.
    static std::map<QString, StepInfo> steps;
    return steps;
}

QString Context::Resolve(const QString& path) const
{
    return QDir::isAbsolutePath(path) ? path : QDir(outDir).filePath(path);
}

QString Context::TurnReport() const
{
    QString report =
        QStringLiteral("longest turn %1 ms of %2 turns").arg(double(longestTurnNs) / 1e6, 0, 'f', 1).arg(turnsSeen);
    if (!longestTurnStep.isEmpty())
        report += QStringLiteral(", after ") + longestTurnStep;
    return report;
}

QWidget* Context::TopWindow() const
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // A modeless dialog window the user brought to the front (such as Advanced Search); panes
    // without a frame of their own never take the front this way.
    QWidget* active = QApplication::activeWindow();
    QWidget* main = app ? app->m_pMainWnd : nullptr;
    if (active && active != main && active->isVisible() && active->isWindow() &&
        !(active->windowFlags() & (Qt::FramelessWindowHint)) && active->windowType() == Qt::Dialog)
        return active;
    return main;
}

bool ParseUInt(const QString& text, unsigned* out)
{
    bool ok = false;
    // The base is fixed by the prefix: "0x1F" gives 31, while "010" gives 10, not octal 8.
    const unsigned v =
        text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    if (ok && out)
        *out = v;
    return ok;
}

} // namespace drive
