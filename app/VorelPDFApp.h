#pragma once
// The application object: start-up and shut-down in order, the single-instance hand-over, the
// application services and notification hub, and the process-wide UI font and scale.

#include "app/AccountService.h"
#include "app/AppFactories.h"
#include "app/AppServicesImpl.h"
#include "app/PrinterSettings.h"
#include "app/RecentFileList.h"
#include "app/ViewHistory.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"

#include <QFont>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class CSingleInstance;

class CVorelPDFApp : public CWinApp, public CAppServices {
    Q_OBJECT
public:
    explicit CVorelPDFApp(AppFactories factories);
    ~CVorelPDFApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Sizes: the screen's logical DPI / 96 (normally 1.0; Qt scales high-DPI screens itself).
    void GetDpiScale(float* x, float* y);
    void GetScreenScale(float* x, float* y);
    // Sends WM_SETFONT with the UI font to the window and its direct child windows.
    void ApplyUiFont(CWnd* wnd);
    void SetAlwaysShowFloatBar(int on);
    int GetAlwaysShowFloatBar() const { return m_alwaysShowFloatBar; }
    // The printer of the last print (empty before one: the system's default) and its settings.
    QString GetPrinterDeviceName() const;
    void SelectPrinter(const PrinterSettings& settings) { m_printer = settings; }
    // Null until a print handed its printer back.
    const PrinterSettings* GetSelectedPrinter() const { return m_printer ? &*m_printer : nullptr; }
    // How the last print run ended: 1 printed, 0 failed or cancelled (with the reason, if any), -1
    // when none ran yet.
    void SetLastPrintOutcome(int result, const QString& error)
    {
        m_lastPrintResult = result;
        m_lastPrintError = error;
    }
    int GetLastPrintResult() const { return m_lastPrintResult; }
    const QString& GetLastPrintError() const { return m_lastPrintError; }
    QString GetVersionText(bool withBuild) const;

    CViewHistory& GetViewHistory() { return m_viewHistory; }
    CRecentFileList& GetRecentFileList() { return m_recentFiles; }
    // Opens the files of a command line (arguments, not the program path).
    int OpenFiles(const QStringList& paths);
    // The files this start was given to open (its arguments less the switches): the window starts
    // on them, not on the home page.
    QStringList StartFiles() const;
    // The page-design dialog of a kind (see AppFactories); 0 when the kind has none.
    int RunPageDesignDialog(int kind, IPdfEnginePageDesigner* designer, int currentPage, int* update);
    int HasPageDesignDialog(int kind) const;
    // The batch dialog (see AppFactories::batchDialog); does nothing when the program has none.
    void RunBatchDialog(int mode, const QString& operation, IPdfEnginePageDesigner* designer);
    bool CanRunBatch() const { return bool(m_factories.batchDialog); }
    // Sends a document file by e-mail (see AppFactories::sendMail); -1 when mail is not built.
    int SendMail(const QString& path, const QString& title, QString* error);
    bool CanSendMail() const { return bool(m_factories.sendMail); }
    // A document was opened from a file: the start page's records learn of it.
    void OnDocumentOpened(const QString& path);
    // The user removed the recent file at index (0 = the newest) from the File menu's list: the
    // start page's records forget it too.
    void RemoveRecentFile(int index);
    // The main window is about to go: page drawing stops everywhere at once.
    void StopRendering();

    // The cloud account. Null when the program has no account service.
    IAccountService* GetAccountService() const { return m_account.get(); }
    int IsSignedIn() const { return m_account && m_account->IsSignedIn() ? 1 : 0; }
    // UTF-8; empty when nobody is signed in.
    std::string GetAccessToken() const { return m_account ? m_account->GetAccessToken() : std::string(); }
    // Non-zero while an account is signed in (also while its stored session is being checked),
    // with its name in userName.
    int GetAccountInfo(QString* userName) const;
    void Logout();
    // True once the start-up restore of the stored session has ended.
    bool IsAccountChecked() const { return m_accountChecked.load(); }

signals:
    // The account signed in, out, or changed its name; always delivered on the UI thread.
    void AccountChanged();

private:
    void StartAccountRestore();
    void StopAccountRestore();
    bool CheckSingleInstance();
    void InitDefaultTool();
    void LoadModules();
    void CreateMainWindow();
    void OnSecondInstance(const QStringList& args);
    void OnOpenRecentFile(UINT id);
    void StartStartupCounter();
    static bool IsRegisterSwitch(const QStringList& args);

    AppFactories m_factories;
    std::unique_ptr<CSingleInstance> m_instance;
    bool m_handedOver = false;
    bool m_engineLoaded = false;
    QFont m_uiFont;
    bool m_uiFontMade = false;
    float m_dpiX = 1.f, m_dpiY = 1.f;
    int m_alwaysShowFloatBar = 1;
    CViewHistory m_viewHistory;
    bool m_viewHistoryLoaded = false;
    CRecentFileList m_recentFiles;
    std::optional<PrinterSettings> m_printer;
    int m_lastPrintResult = -1;
    QString m_lastPrintError;
    std::thread m_startupCounter;
    // Reads the desktop's font list while start-up goes on; joined before the toolkit ends.
    std::thread m_fontSetUp;
    std::unique_ptr<IAccountService> m_account;
    std::thread m_accountRestore;
    std::atomic<bool> m_accountChecked{false};
};

// The running application object, or null.
CVorelPDFApp* GetVorelApp();
// Counts one start in "Startup\Record" / "StartupTimes"; returns the new count.
int IncrementStartupCount();
