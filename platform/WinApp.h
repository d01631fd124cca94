#pragma once
// The application object: start-up and shut-down around Qt's event loop, the command line,
// the main window, the idle update-UI pass and the end of command routing.

#include "platform/CmdTarget.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class CWnd;

class CWinApp : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    // The process's one application object; a QApplication must exist first.
    explicit CWinApp(const QString& appName);
    ~CWinApp() override;

    // Start-up; FALSE ends the process without running the loop.
    virtual BOOL InitInstance() { return TRUE; }
    // Shut-down; the result is the process's exit code.
    virtual int ExitInstance() { return m_exitCode; }

    // InitInstance, the event loop while it succeeded, ExitInstance. Returns the exit code.
    int Run();
    // Ends the event loop (the result of Run) once the current events are handled.
    void Quit(int exitCode = 0);

    const QString& GetAppName() const { return m_appName; }
    // The command-line arguments after the program path.
    const QStringList& GetArguments() const { return m_arguments; }
    void SetArguments(const QStringList& args) { m_arguments = args; }
    // The program file and its folder (resources such as Skins and lang live beside it).
    QString GetProgramPath() const;
    QString GetProgramDir() const;

    CWnd* m_pMainWnd = nullptr;

    // Update-UI: asks every window to refresh its command states once the queue is empty.
    void RequestIdleUpdate();
    // Runs the update pass now (tests and the driver call it to settle the UI).
    void RunIdleUpdate();

    // Mouse capture holder (see CWnd::SetCapture).
    QPointer<CWnd> m_capture;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    int m_exitCode = 0;

private:
    QString m_appName;
    QStringList m_arguments;
    bool m_idlePending = false;
    bool m_idleScheduled = false;
};

// The application object, or null before it exists and after it is gone.
CWinApp* AfxGetApp();
// The application's main window, or null while there is none (before start-up, in tests).
CWnd* AfxGetMainWnd();
