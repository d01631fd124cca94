#pragma once
// The small dialogs of the document road: the password prompt, "Open Error" and the save prompt.

#include "platform/Dialog.h"
#include "ui/controls/CloseBox.h"

#include <QFont>

#include <QImage>
#include <memory>

class CBrxEdtOverlayWnd;

// Asks for the open password of a file (mode 0) or the permission password of a document (mode 1).
class CGroupFrames;

class CUnlockPwdDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CUnlockPwdDlg(CWnd* parent = nullptr);
    ~CUnlockPwdDlg() override;
    // The file name goes into the default prompt; a non-empty message replaces that prompt.
    void SetStrings(const QString& fileName, const QString& message, const QString& third);
    // The main window is clear again as soon as the prompt ends.
    INT_PTR DoModal() override;

    int m_nMode = 0;
    int m_bDimOwner = 1;
    QString m_strPassword;

protected:
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPaint() override;
    void OnDestroy() override;

private:
    std::unique_ptr<CBrxEdtOverlayWnd> m_overlay;
    QString m_fileName;
    QString m_message;
    QImage m_padlock;       // drawn in the place of the icon control; null without the skin
    CGroupFrames* m_frames; // child object: the rounded frame around the box and its eye
};

class CBrxEdt_OpenPDFErroDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CBrxEdt_OpenPDFErroDlg(CWnd* parent = nullptr);
    // The file the message is about; its name is shown under the message.
    void SetFilePath(const QString& path) { m_path = path; }
    // What went wrong and what to do, in place of the template's general message.
    void SetMessage(const QString& message) { m_message = message; }

protected:
    BOOL OnInitDialog() override;

private:
    QString m_path;
    QString m_message;
};

class CBrxEdtHoverButton;

// Asks whether a changed document is saved before it closes: IDOK save, IDNO discard, IDCANCEL keep it open
// (also the drawn close cross and Esc). The main window is dimmed while it is up.
class CBrxEdt_SavePromptDlg : public CDialogEx {
    Q_OBJECT
public:
    CBrxEdt_SavePromptDlg(const QString& documentName, CWnd* parent = nullptr);
    ~CBrxEdt_SavePromptDlg() override;

    // The drawn close cross in client coordinates (valid once painted or sized).
    CRect GetCloseRect() const;

protected:
    BOOL OnInitDialog() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnDestroy() override;

private:
    void DestroyOverlay();

    CBrxEdtHoverButton* m_saveButton = nullptr;
    CBrxEdtHoverButton* m_noButton = nullptr;
    CBrxEdtHoverButton* m_cancelButton = nullptr;
    QImage m_icon;
    QString m_documentName;
    QFont m_messageFont;
    CCloseBox m_closeBox;
    std::unique_ptr<CBrxEdtOverlayWnd> m_overlay;
};
