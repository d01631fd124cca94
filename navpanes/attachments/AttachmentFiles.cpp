#include "navpanes/attachments/AttachmentFiles.h"

#include "platform/WriteRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QMimeDatabase>
#include <QPointer>
#include <QSaveFile>

namespace {

// The run's private folder lives as a child of the application object and goes with it. It holds
// attachments of protected documents in the clear: recorded before it exists, so that the next
// start removes it after a crash or a kill.
class PrivateFolder : public QObject {
public:
    explicit PrivateFolder(QObject* app) : QObject(app), m_dir(QDir::tempPath(), QStringLiteral("vorelpdf-attach-"))
    {
        setObjectName(QStringLiteral("VorelAttachmentFolder"));
    }
    QString Path() const { return m_dir.isValid() ? m_dir.path() : QString(); }
    int next = 1;

private:
    RecordedTempFolder m_dir; // owner-only
};

PrivateFolder* Folder()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (auto* f = app->findChild<PrivateFolder*>(QStringLiteral("VorelAttachmentFolder"), Qt::FindDirectChildrenOnly))
        return f;
    return new PrivateFolder(app);
}

bool IsProgramType(const QMimeType& type)
{
    static const char* const kPrograms[] = {
        "application/x-executable",
        "application/x-sharedlib",
        "application/x-shellscript",
        "application/x-msdownload",
        "application/x-ms-dos-executable",
        "application/x-msdos-program",
        "application/x-ms-shortcut",
        "application/x-desktop",
        "application/x-msi",
        "application/x-ms-installer",
        "application/java-archive",
        "application/javascript",
        "application/x-java-jnlp-file",
        "application/x-bat",
        "application/x-perl",
        "application/x-ruby",
        "application/x-php",
        "text/x-python",
        "text/x-python3",
        "text/x-perl",
        "application/vnd.microsoft.portable-executable",
        "application/x-powershell",
        "text/vbscript",
        "application/x-appimage",
        "application/x-mach-binary",
        "application/x-elf",
        "application/x-object",
    };
    if (!type.isValid())
        return false;
    for (const char* name : kPrograms)
        if (type.inherits(QLatin1String(name)))
            return true;
    return false;
}

} // namespace

QString SafeAttachmentName(const QString& name)
{
    QString base = name;
    base.replace('\\', '/');
    base = base.section('/', -1);
    QString out;
    for (const QChar c : base) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral(":*?\"<>|").contains(c))
            continue;
        out += c;
    }
    out = out.trimmed();
    while (out.startsWith('.'))
        out.remove(0, 1); // no "..", no hidden files
    if (out.isEmpty())
        out = QStringLiteral("attachment");
    return out.left(200);
}

bool IsProgramOrScript(const QString& name, const QByteArray& data)
{
    QMimeDatabase db;
    if (IsProgramType(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension)) ||
        IsProgramType(db.mimeTypeForData(data)))
        return true;
    // Executable headers and interpreter lines, whatever the name says.
    return data.startsWith("MZ") ||
           data.startsWith("\x7f"
                           "ELF") ||
           data.startsWith("#!") || data.startsWith("\xca\xfe\xba\xbe") || data.startsWith("\xcf\xfa\xed\xfe");
}

bool IsPdfAttachment(const QString& name, const QByteArray& data)
{
    return name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) || data.startsWith("%PDF-");
}

QString NewPrivateOpenFolder()
{
    PrivateFolder* folder = Folder();
    if (!folder || folder->Path().isEmpty())
        return {};
    QDir root(folder->Path());
    for (int tries = 0; tries < 1000; ++tries) {
        const QString name = QString::number(folder->next++);
        if (root.exists(name))
            continue;
        if (!root.mkdir(name))
            return {};
        const QString path = root.filePath(name);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    return {};
}

bool WriteAttachmentFile(const QString& path, const QByteArray& data, bool ownerOnly)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (file.write(data) != data.size())
        return false;
    return file.commit();
}
