#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

namespace vtest {

QString Fixture(const QString& name) { return QStringLiteral(VOREL_FIXTURES_DIR) + "/" + name; }

QString BuildDir() { return QStringLiteral(VOREL_BUILD_DIR); }

bool HaveTool(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

PathStub::PathStub(const QString& name, const QByteArray& script) : m_oldPath(qgetenv("PATH"))
{
    QFile file(m_dir.filePath(name));
    m_ready = m_dir.isValid() && file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + script + "\n") > 0;
    file.close();
    m_ready = m_ready && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
}

PathStub::~PathStub() { qputenv("PATH", m_oldPath); }

QString ShotPath(const QString& fileName)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vorel-shots-XXXXXX"));
    static const bool announced = [] {
        const bool keep = !qEnvironmentVariableIsEmpty("VOREL_KEEP_SHOTS");
        dir.setAutoRemove(!keep);
        if (keep)
            qInfo("screenshots in %s", qPrintable(dir.path()));
        return true;
    }();
    (void)announced;
    return dir.filePath(fileName);
}

bool WaitUntil(const std::function<bool()>& done, int ms) { return QTest::qWaitFor(done, ms); }

void ProcessEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

QJsonArray QpdfPageObjects(const QString& path)
{
    const ProcessResult r = RunTool("qpdf", {"--json=1", "--json-key=pages", "--json-key=objects", path});
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QJsonObject objects = root.value("objects").toObject();
    QJsonArray result;
    for (const auto& page : root.value("pages").toArray())
        result.append(objects.value(page.toObject().value("object").toString()));
    return result;
}

QStringList QpdfPageBoxes(const QString& path, const QString& key)
{
    QStringList boxes;
    for (const auto& page : QpdfPageObjects(path)) {
        QStringList numbers;
        for (const auto& v : page.toObject().value(key).toArray())
            numbers << QString::number(v.toDouble());
        boxes << numbers.join(' ');
    }
    return boxes;
}

QStringList QpdfAttachmentNames(const QString& path)
{
    const ProcessResult r = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--list-attachments"), path});
    QStringList names;
    if (r.exitCode != 0)
        return names;
    for (const QString& line : r.out.split('\n'))
        if (line.contains(QLatin1String(" -> ")))
            names << line.section(QLatin1String(" -> "), 0, 0).trimmed();
    return names;
}

QString WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return f.fileName();
}

bool MakeMutoolPdf(const QString& path, const QList<QByteArray>& pages)
{
    QTemporaryDir dir;
    QStringList args{QStringLiteral("create"), QStringLiteral("-o"), path};
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString page = WriteTestFile(dir.filePath(QStringLiteral("page%1.txt").arg(i)), pages[i]);
        if (page.isEmpty())
            return false;
        args << page;
    }
    return RunTool(QStringLiteral("mutool"), args).exitCode == 0;
}

} // namespace vtest
