/*
 * Stores and fetches the bytes of one MIME type through Qt's clipboard, both by way of a helper
 * that yields null when no GUI application object exists.
 */
#include "platform/ClipboardData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard* Clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

bool SetClipboardBytes(const QString& mimeType, const QByteArray& bytes)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard || mimeType.isEmpty())
        return false;
    auto* data = new QMimeData;
    data->setData(mimeType, bytes);
    // The clipboard takes ownership of `data`, so it is not deleted here.
    clipboard->setMimeData(data);
    // The clipboard may refuse silently (no owner window on some platforms): only data that can be
    // read back counts as written.
    const QMimeData* now = clipboard->mimeData();
    return now && now->hasFormat(mimeType) && now->data(mimeType).size() == bytes.size();
}

bool GetClipboardBytes(const QString& mimeType, qsizetype maxBytes, QByteArray* out)
{
    // Cleared first, so that every failure leaves it empty.
    out->clear();
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasFormat(mimeType))
        return false;
    QByteArray bytes = data->data(mimeType);
    // The limit is inclusive: with maxBytes 10, ten bytes pass and eleven are refused.
    if (bytes.size() > maxBytes)
        return false;
    *out = std::move(bytes);
    return true;
}
