/*
 * Replaces the clipboard text, but only under a running QGuiApplication, since
 * QGuiApplication::clipboard() may not be called without one.
 */
#include "docview/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

bool CopyTextToClipboard(const QString& text)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->clear();
    if (!text.isEmpty())
        clipboard->setText(text);
    return true;
}
