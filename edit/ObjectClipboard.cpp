/*
 * Carries page objects as XML bytes over the system clipboard. Write appends a zero byte and Read
 * strips it, both under the same size limit.
 */
#include "edit/ObjectClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace objclip {

namespace {
const QString kMime = QStringLiteral("application/x-vorelpdfxml");
}

bool Write(const QByteArray& xml)
{
    // Qt's clipboard needs a GUI application; without one the pointer stays null and the call
    // fails quietly.
    QClipboard* clipboard =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    // The added 1 counts the closing zero byte.
    if (!clipboard || xml.isEmpty() || xml.size() + 1 > kMaxBytes)
        return false;
    auto* data = new QMimeData;
    data->setData(kMime, xml + QByteArray(1, '\0'));
    clipboard->setMimeData(data);
    // setMimeData takes ownership of the data but returns no result, so success is judged by
    // looking again.
    const QMimeData* now = clipboard->mimeData();
    return now && now->hasFormat(kMime);
}

QByteArray Read()
{
    QClipboard* clipboard =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasFormat(kMime))
        return {};
    QByteArray bytes = data->data(kMime);
    if (bytes.size() > kMaxBytes)
        return {};
    // Strips every trailing zero, so a payload of zeros alone reads as empty.
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    return bytes;
}

bool HasData()
{
    QClipboard* clipboard =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(kMime);
}

} // namespace objclip
