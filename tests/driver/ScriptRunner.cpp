#include "tests/driver/ScriptRunner.h"

#include "app/AppServices.h"
#include "app/VorelPDFApp.h"
#include "edit/TouchUpTool.h"
#include "engine/LockCheck.h"
#include "platform/LockReports.h"
#include "program/ProgramMain.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace drive {

QString ExpandEnvironment(const QString& word)
{
    static const QRegularExpression var(QStringLiteral("\\$\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QString out = word;
    QRegularExpressionMatch m;
    qsizetype from = 0;
    while ((m = var.match(out, from)).hasMatch()) {
        const QString value = qEnvironmentVariable(m.captured(1).toLatin1().constData());
        out.replace(m.capturedStart(), m.capturedLength(), value);
        from = m.capturedStart() + value.size();
    }
    return out;
}

bool ParseScript(const QString& text, std::vector<ScriptLine>* out, QString* error)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        ScriptLine sl;
        sl.lineNumber = n + 1;
        sl.text = line;
        QString word;
        bool inWord = false, quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (quoted) {
                if (c == QLatin1Char('\\') && i + 1 < line.size() &&
                    (line[i + 1] == QLatin1Char('"') || line[i + 1] == QLatin1Char('\\')))
                    word += line[++i];
                else if (c == QLatin1Char('"'))
                    quoted = false;
                else
                    word += c;
            } else if (c == QLatin1Char('"')) {
                quoted = inWord = true;
            } else if (c.isSpace()) {
                if (inWord)
                    sl.words << word;
                word.clear();
                inWord = false;
            } else {
                word += c;
                inWord = true;
            }
        }
        if (quoted) {
            *error = QStringLiteral("line %1: unterminated quote").arg(n + 1);
            return false;
        }
        if (inWord)
            sl.words << word;
        for (QString& w : sl.words)
            w = ExpandEnvironment(w);
        out->push_back(sl);
    }
    return true;
}

ScriptRunner::ScriptRunner(std::vector<ScriptLine> lines, Context& ctx) : m_lines(std::move(lines)), m_ctx(ctx) {}

ScriptRunner::~ScriptRunner()
{
    {
        std::lock_guard<std::mutex> lock(m_watchMutex);
        m_watchEnd = true;
    }
    m_watchWake.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
}

void ScriptRunner::Watch()
{
    // Every step ends by itself within the hang limit of its last move on; a step that has neither
    // ended nor moved on well past it is stuck where no check of the script runs (a call that
    // never returns): say which one.
    constexpr auto kStuck = std::chrono::milliseconds(kStepLimitMs + 60000);
    std::unique_lock<std::mutex> lock(m_watchMutex);
    while (!m_watchEnd) {
        const auto since = m_lastReport;
        if (m_watchWake.wait_until(lock, since + kStuck, [&] { return m_watchEnd || m_lastReport != since; }))
            continue;
        const size_t at = m_next.load();
        const ScriptLine* line = at < m_lines.size() ? &m_lines[at] : nullptr;
        std::printf("step %d (line %d): %s ... FAIL: no answer for %lld s (the program is stuck)\n", int(at) + 1,
                    line ? line->lineNumber : 0, line ? qPrintable(line->text) : "", qint64(kStuck.count() / 1000));
        std::fflush(stdout);
        std::_Exit(1);
    }
}

void ScriptRunner::FeedWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_watchMutex);
        m_lastReport = std::chrono::steady_clock::now();
    }
    m_watchWake.notify_all();
}

namespace {

// A step during which the window thread asked for a document a recording held fails with the
// check's reports (engine/LockCheck.h), whatever else it saw: in every script, as the window is
// never to wait for a page being recorded whatever the user does.
Result WithLockReports(const Result& r)
{
    std::vector<std::string> reports = vorel::lockcheck::TakeReports();
    // Steps run between two events, where the window holds no document: a lock it kept would stop
    // every worker that asks for that document.
    if (const std::string held = vorel::lockcheck::DocumentHeldBetweenEvents(); !held.empty())
        reports.push_back("lock check: " + held);
    if (reports.empty() || r.status == Status::Again)
        return r;
    QString text;
    for (const std::string& report : reports)
        text += QString::fromStdString(report);
    return Result::Fail(QStringLiteral("%1%2").arg(
        r.status == Status::Failed ? r.message + QLatin1String("; ") : QString(), text.trimmed()));
}

// The steps that are the user's own input to the page view: they go on while the program keeps
// earlier input for later; every other step looks at the outcome and waits for it.
bool IsInputStep(const QString& name)
{
    static const QStringList input = {"key",       "type",      "ime",         "click-page", "dblclick-page",
                                      "drag-page", "move-page", "rclick-page", "turns-begin"};
    return input.contains(name);
}

// What input the program keeps for later, empty when none: the touch-up tool's press on a page
// whose paragraphs a worker still reads, and the input that came after it.
QString InputKeptForLater()
{
    IAppServices* host = GetAppServices();
    auto* tool = dynamic_cast<CTouchUpTool*>(host ? host->GetCurrentTool() : nullptr);
    return tool && tool->IsWaitingForPage() ? QStringLiteral("the text tool's input still waits for its page")
                                            : QString();
}

} // namespace

void ScriptRunner::Report(const ScriptLine& line, const Result& given)
{
    FeedWatchdog();
    const Result r = WithLockReports(given);
    if (r.status == Status::Failed && given.status != Status::Failed) {
        m_failed = true;
        if (m_ctx.running && m_ctx.app)
            m_ctx.app->Quit(1);
    }
    const char* verdict = r.status == Status::Failed ? "FAIL" : "ok";
    QString message = r.message;
    // A step that fails while the program shows a message box (one nobody answered) says what it says.
    if (r.status == Status::Failed && m_ctx.running)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && !message.contains(box->text()))
                message += QStringLiteral(" (a message box says \"%1\")").arg(box->text());
    std::printf("step %d (line %d): %s ... %s%s%s\n", int(&line - m_lines.data()) + 1, line.lineNumber,
                qPrintable(line.text), verdict, message.isEmpty() ? "" : ": ", qPrintable(message));
    std::fflush(stdout);
}

int ScriptRunner::Run()
{
    if (m_lines.empty() || m_lines[0].words.value(0) != QLatin1String("start")) {
        std::fprintf(stderr, "the script must begin with \"start\"\n");
        return 2;
    }
    for (const ScriptLine& l : m_lines)
        if (l.words.value(0) != QLatin1String("start") && !Steps().count(l.words.value(0))) {
            std::fprintf(stderr, "line %d: unknown step \"%s\"\n", l.lineNumber, qPrintable(l.words.value(0)));
            return 2;
        }

    // Each "start" runs the program once; steps after its "quit" run outside it until the next
    // "start" (a restart, as a user closing and opening the program again).
    m_next = 0;
    m_lastReport = std::chrono::steady_clock::now();
    m_watchdog = std::thread([this] { Watch(); });
    while (m_next < m_lines.size() && !m_failed) {
        const ScriptLine& startLine = m_lines[m_next];
        std::unique_ptr<CVorelPDFApp> app = CreateVorelApp();
        app->SetArguments(startLine.words.mid(1));
        m_ctx.app = app.get();
        Report(startLine, Result::Ok());
        ++m_next;
        QTimer::singleShot(0, this, &ScriptRunner::Tick);
        m_ctx.running = true;
        m_ctx.exitCode = app->Run();
        m_ctx.running = false;
        if (!m_failed)
            RunStepsOutsideLoop();
        m_ctx.app = nullptr;
        app.reset();
    }
    // What the window thread did after the last step (closing the windows) is checked too.
    if (const Result r = WithLockReports(Result::Ok()); r.status == Status::Failed) {
        std::printf("after the last step: FAIL: %s\n", qPrintable(r.message));
        std::fflush(stdout);
        m_failed = true;
    }
    return m_failed ? 1 : 0;
}

void ScriptRunner::Tick()
{
    if (m_failed || !m_ctx.running || m_next >= m_lines.size())
        return;
    m_ctx.NoteTurn(m_lastTickStep);
    const ScriptLine& line = m_lines[m_next];
    m_lastTickStep = QStringLiteral("line %1 (%2)").arg(line.lineNumber).arg(line.words[0]);
    if (m_inStep) {
        // A modal loop runs inside the step (a dialog the step opened directly, or a progress
        // window that ends by itself). Wait for it to end; one that waits for input would never
        // end, since no later step runs before this one returns: fail then rather than hang.
        if (m_blockedSince.isValid() && m_blockedSince.elapsed() > kStepLimitMs) {
            QWidget* top = m_ctx.TopWindow();
            Report(line, Result::Fail(QStringLiteral("the step is blocked in a modal loop (%1)")
                                          .arg(top ? QLatin1String(top->metaObject()->className())
                                                   : QLatin1String("no window"))));
            m_failed = true;
            m_ctx.app->Quit(1);
            return;
        }
        if (!m_blockedSince.isValid())
            m_blockedSince.start();
        QTimer::singleShot(kRecheckMs, this, &ScriptRunner::Tick);
        return;
    }
    if (line.words[0] == QLatin1String("start")) {
        Report(line, Result::Fail(QStringLiteral("the program is still running (\"quit\" first)")));
        m_failed = true;
        m_ctx.app->Quit(1);
        return;
    }
    const StepInfo& step = Steps().at(line.words[0]);
    if (m_ctx.turn == 0 && !m_keptBack)
        m_ctx.stepClock.start();
    if (!IsInputStep(line.words[0])) {
        if (const QString waits = InputKeptForLater(); !waits.isEmpty()) {
            if (m_ctx.Hung()) {
                Report(line, Result::Fail(waits));
                m_failed = true;
                m_ctx.app->Quit(1);
                return;
            }
            m_keptBack = true; // the step's clock runs on; the step itself has not run yet
            QTimer::singleShot(kRecheckMs, this, &ScriptRunner::Tick);
            return;
        }
    }
    m_keptBack = false;
    m_inStep = true;
    const Result r = step.run(m_ctx, line.words.mid(1));
    m_inStep = false;
    m_blockedSince.invalidate();
    if (m_failed) // reported while the step was blocked
        return;
    if (m_ctx.movedOn) {
        m_ctx.movedOn = false;
        FeedWatchdog();
    }
    if (r.status == Status::Again) {
        // A step that sent input from a zero timer (a key, a click) looks at its outcome on the
        // next turns, before anything later can run (a key that ends the program ends the loop
        // with it); from then on the loop sleeps until the pause ends or something arrives, so
        // no waiting step spins a processor the program's workers need.
        ++m_ctx.turn;
        QTimer::singleShot(m_ctx.turn <= kQuickTurns ? 0 : kRecheckMs, this, &ScriptRunner::Tick);
        return;
    }
    Report(line, r);
    m_ctx.turn = 0;
    ++m_next;
    if (m_failed) // the lock check's reports
        return;
    if (r.status == Status::Failed) {
        m_failed = true;
        if (m_ctx.app)
            m_ctx.app->Quit(1);
        return;
    }
    // A step that ended the application ("quit") leaves the rest to run after the loop.
    if (m_ctx.running)
        QTimer::singleShot(0, this, &ScriptRunner::Tick);
}

bool ScriptRunner::RunStepsOutsideLoop()
{
    for (; m_next < m_lines.size(); ++m_next) {
        const ScriptLine& line = m_lines[m_next];
        if (line.words[0] == QLatin1String("start"))
            return true;
        const StepInfo& step = Steps().at(line.words[0]);
        Result r;
        if (step.needsRunningApp) {
            r = Result::Fail(
                QStringLiteral("the application is not running (it ended with code %1)").arg(m_ctx.exitCode));
        } else {
            m_ctx.turn = 0;
            m_ctx.stepClock.start();
            // No event loop runs here: the pause between checks is a plain sleep.
            for (;;) {
                r = step.run(m_ctx, line.words.mid(1));
                ++m_ctx.turn;
                if (r.status != Status::Again)
                    break;
                if (m_ctx.Hung()) {
                    r = Result::Fail(QStringLiteral("the step was still waiting after %1 s").arg(kStepLimitMs / 1000));
                    break;
                }
                QThread::msleep(kRecheckMs);
            }
        }
        Report(line, r);
        if (r.status != Status::Done || m_failed) {
            m_failed = true;
            return false;
        }
    }
    return true;
}

} // namespace drive

#include "moc_ScriptRunner.cpp"
