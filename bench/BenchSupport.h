#pragma once
// Timing helpers the benchmark programs share: the median of several runs, running the reference
// tool, and one printed row of ours against the reference.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// A whole PDF file of the given object bodies, numbered from 1 (the first is the catalog), with
// its cross-reference table.
inline QByteArray AssemblePdf(const QList<QByteArray>& objects)
{
    QByteArray out = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype off : offsets)
        out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Gaps between the ticks of a 1 ms timer: how long the user-interface thread kept the event loop waiting.
class StallProbe {
public:
    StallProbe()
    {
        tick_.start();
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { gaps_.push_back(tick_.restart()); });
        timer_.start(1);
    }
    QString Summary()
    {
        timer_.stop();
        if (gaps_.empty())
            return QStringLiteral("no ticks");
        std::sort(gaps_.begin(), gaps_.end());
        const auto over = std::count_if(gaps_.begin(), gaps_.end(), [](qint64 g) { return g > 16; });
        return QStringLiteral(
                   "longest event-loop stall %1 ms, 99th percentile %2 ms, stalls over 16 ms: %3 of %4 ticks")
            .arg(gaps_.back())
            .arg(gaps_[gaps_.size() * 99 / 100])
            .arg(over)
            .arg(gaps_.size());
    }

private:
    QElapsedTimer tick_;
    QTimer timer_;
    std::vector<qint64> gaps_;
};

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds of the median run; -1 when a run failed.
inline double TimeIt(int runs, const std::function<bool()>& work)
{
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!work()) {
            std::fprintf(stderr, "a run failed\n");
            return -1;
        }
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return Median(seconds);
}

inline bool RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// One page (made with `mutool create` in `dir`) of `objects` objects: paths in several colours
// and, every `textEvery`th, a short text object of its own. Empty when mutool failed.
inline QString MakeObjectsPage(const QString& dir, int objects, int textEvery)
{
    const QString txt = dir + QStringLiteral("/page.txt");
    const QString pdf = dir + QStringLiteral("/many.pdf");
    QFile f(txt);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    QTextStream out(&f);
    out << "%%MediaBox 0 0 612 792\n%%Font F1 Helvetica\n";
    unsigned seed = 17;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int i = 0; i < objects; ++i) {
        if (i % textEvery == textEvery - 1)
            out << "BT /F1 6 Tf " << next(580) << " " << next(780) << " Td (w" << i << ") Tj ET\n";
        else if (i % 2)
            out << "0." << next(10) << " 0.3 0." << next(10) << " rg " << next(600) << " " << next(780)
                << " 6 4 re f\n";
        else
            out << "0." << next(10) << " 0 0.5 RG " << next(612) << " " << next(792) << " m " << next(612) << " "
                << next(792) << " l S\n";
    }
    f.close();
    return RunTool(QStringLiteral("mutool"), {QStringLiteral("create"), QStringLiteral("-o"), pdf, txt}) ? pdf
                                                                                                         : QString();
}

inline void Row(const char* what, double ours, double reference, int width = 40)
{
    std::printf("%-*s %9.3f s %9.3f s %8.2f\n", width, what, ours, reference, reference > 0 ? ours / reference : 0.0);
}

} // namespace bench
