#include "platform/ProcessLife.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

// The process's CPU time (clock ticks) and its read and write counts, summed: any change is a sign
// of life. Zero where the system does not tell (the output still counts).
qint64 Activity(qint64 pid)
{
    qint64 sum = 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // After the command name in parentheses (which may hold spaces): utime and stime are the
        // 12th and 13th fields.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            sum += fields[11].toLongLong() + fields[12].toLongLong();
    }
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (io.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar:") || line.startsWith("wchar:"))
                sum += line.mid(6).trimmed().toLongLong();
    }
    return sum;
}

} // namespace

ProcessEnd RunWhileAlive(QProcess& p, const QString& program, const QStringList& args, int stallMs, QByteArray* errors)
{
    p.start(program, args);
    if (!p.waitForStarted(stallMs))
        return ProcessEnd::NotStarted;
    const qint64 pid = p.processId();
    QElapsedTimer quiet;
    quiet.start();
    qint64 activity = Activity(pid);
    for (;;) {
        // waitForFinished is false for a process that had already ended when it was called.
        const bool ended = p.waitForFinished(100) || p.state() == QProcess::NotRunning;
        const QByteArray out = p.readAllStandardOutput();
        const QByteArray err = p.readAllStandardError();
        errors->append(err);
        if (ended)
            return ProcessEnd::Finished;
        const qint64 now = Activity(pid);
        if (!out.isEmpty() || !err.isEmpty() || now != activity) {
            activity = now;
            quiet.restart();
        } else if (quiet.elapsed() > stallMs) {
            p.kill();
            p.waitForFinished(-1);
            return ProcessEnd::Hung;
        }
    }
}
