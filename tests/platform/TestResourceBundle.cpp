/*
 * Turns a map of paths and contents into a live resource bundle: it writes the files and a qrc
 * listing into a temporary folder, has rcc compile them, and mounts the result at /res until
 * destruction. The first step that fails leaves m_ok false and its reason in m_error, so check
 * ok() before relying on the resources.
 */
#include "tests/platform/TestResourceBundle.h"

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QResource>

TestResourceBundle::TestResourceBundle(const QMap<QString, QByteArray>& files)
{
    QString qrc = QStringLiteral("<RCC><qresource prefix=\"/\">\n");
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = m_dir.filePath(it.key());
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            m_error = "cannot write " + path;
            return;
        }
        f.write(it.value());
        qrc += QStringLiteral("<file>%1</file>\n").arg(it.key());
    }
    qrc += QStringLiteral("</qresource></RCC>\n");
    QFile q(m_dir.filePath("bundle.qrc"));
    if (!q.open(QIODevice::WriteOnly)) {
        m_error = "cannot write qrc";
        return;
    }
    q.write(qrc.toUtf8());
    // Closing flushes the buffered text; rcc is another process and reads the file from disk.
    q.close();
    m_rcc = m_dir.filePath("bundle.rcc");
    const QString tool = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/rcc";
    const auto r = vtest::RunTool(tool, {"--binary", q.fileName(), "-o", m_rcc});
    if (r.exitCode != 0) {
        m_error = "rcc failed: " + r.err;
        return;
    }
    m_ok = QResource::registerResource(m_rcc, "/res");
    if (!m_ok)
        m_error = "registerResource failed";
}

TestResourceBundle::~TestResourceBundle()
{
    // Runs before the members are destroyed, so the bundle is unmounted before m_dir removes its
    // folder.
    if (m_ok)
        QResource::unregisterResource(m_rcc, "/res");
}
