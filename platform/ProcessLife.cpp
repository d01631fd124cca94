#include "platform/ProcessLife.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMultiHash>

namespace {

// The fields after the command name in /proc/<pid>/stat (the name, in parentheses, may hold
// spaces): [0] is the state, [1] the parent, [11] to [14] the CPU time of the process and of the
// children it has waited for.
QList<QByteArray> StatFields(const QString& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

struct Activity {
    qint64 counts = 0;     // CPU time (clock ticks) and bytes read and written, summed
    bool runnable = false; // running or waiting for a CPU: busy, however loaded the machine is
};

// The signs of life of the process and of every process it started that is still running (a
// script that waits for a command it ran shows its life through that command): any change of the
// counts, or a process that is runnable. Zero where the system does not tell (the output still
// counts). Each process's stat is read once: it serves the tree and the counts.
Activity Measure(qint64 root)
{
    QHash<QString, QList<QByteArray>> stats;
    QMultiHash<QString, QString> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!entry.front().isDigit())
            continue;
        QList<QByteArray> fields = StatFields(entry);
        if (fields.size() > 1)
            children.insert(QString::fromLatin1(fields[1]), entry);
        stats.insert(entry, std::move(fields));
    }
    QStringList tree{QString::number(root)};
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.values(tree[i]);
    Activity a;
    for (const QString& p : tree) {
        const QList<QByteArray> fields = stats.value(p);
        if (fields.size() > 14) {
            a.runnable = a.runnable || fields[0] == "R";
            for (int i = 11; i <= 14; ++i)
                a.counts += fields[i].toLongLong();
        }
        QFile io(QStringLiteral("/proc/%1/io").arg(p));
        if (io.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : io.readAll().split('\n'))
                if (line.startsWith("rchar:") || line.startsWith("wchar:"))
                    a.counts += line.mid(6).trimmed().toLongLong();
        }
    }
    return a;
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
    qint64 activity = Measure(pid).counts;
    for (;;) {
        // waitForFinished is false for a process that had already ended when it was called.
        const bool ended = p.waitForFinished(100) || p.state() == QProcess::NotRunning;
        const QByteArray out = p.readAllStandardOutput();
        const QByteArray err = p.readAllStandardError();
        errors->append(err);
        if (ended)
            return ProcessEnd::Finished;
        const Activity now = Measure(pid);
        if (!out.isEmpty() || !err.isEmpty() || now.counts != activity || now.runnable) {
            activity = now.counts;
            quiet.restart();
        } else if (quiet.elapsed() > stallMs) {
            p.kill();
            p.waitForFinished(-1);
            return ProcessEnd::Hung;
        }
    }
}
