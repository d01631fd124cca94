#include "platform/ProgramModule.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

QString ProgramFolder()
{
    // The running program's own file, whoever started it and from where.
    static const QString folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return folder;
}

} // namespace

CProgramModule::CProgramModule(const char* fileName, const char* entry) : m_fileName(fileName), m_entryName(entry) {}

QString CProgramModule::Locate() const
{
    const QString name = QString::fromLatin1(m_fileName);
    const QString program = ProgramFolder();
    for (const QString& folder : {program, program + QStringLiteral("/../lib/vorelpdf"), BuildFolder()}) {
        const QFileInfo file(folder + QLatin1Char('/') + name);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

bool CProgramModule::Present() const { return !Locate().isEmpty(); }

void CProgramModule::Load()
{
    const QString path = Locate();
    if (path.isEmpty()) {
        m_error = QStringLiteral("%1 is missing (looked beside the program in %2)")
                      .arg(QString::fromLatin1(m_fileName), ProgramFolder());
        return;
    }
    // Every symbol is bound now, so a module built against other libraries fails here, not in
    // the middle of a call; its symbols stay out of the program's global scope.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        m_error = QStringLiteral("%1 does not load: %2").arg(path, QString::fromLocal8Bit(why ? why : "unknown error"));
        return;
    }
    m_entry = dlsym(handle, m_entryName);
    if (!m_entry)
        m_error = QStringLiteral("%1 has no entry %2").arg(path, QString::fromLatin1(m_entryName));
}

void* CProgramModule::Entry()
{
    std::call_once(m_once, [this] { Load(); });
    return m_entry;
}

QString CProgramModule::OtherVersion() const
{
    return QStringLiteral("%1 is of another version").arg(QString::fromLatin1(m_fileName));
}

QString CProgramModule::Error()
{
    std::call_once(m_once, [this] { Load(); });
    return m_error;
}
