#pragma once
// The small prompts around the protect and remove-security commands: the change-security question
// (IDD_CHANGE_SECURITY_PROMPT), the remove confirmation (IDD_REMOVE_PASSWORD_PROMPT) and the save hint
// (IDD_PASSWORD_SAVE_HINT) with "Save" and "Later". Drawn frameless with rounded corners over the dimmed main window,
// the padlock beside the text; the remove confirmation and the save hint have a close box.

#include "ui/controls/SkinnedDialogFrame.h"

#include <QImage>

class CSecurityPromptDlg : public CSkinnedDialogFrame {
    Q_OBJECT
public:
    CSecurityPromptDlg(UINT templateId, bool closeBox, CWnd* parent);
    BOOL OnInitDialog() override;

protected:
    void PaintBody(QPainter& painter) override;

private:
    QImage m_padlock; // null without the skin
};

class CChangeSecurityPromptDlg : public CSecurityPromptDlg {
    Q_OBJECT
public:
    explicit CChangeSecurityPromptDlg(CWnd* parent = nullptr);
};

class CRemovePasswordPromptDlg : public CSecurityPromptDlg {
    Q_OBJECT
public:
    explicit CRemovePasswordPromptDlg(CWnd* parent = nullptr);
};

class CPasswordSaveHintDlg : public CSecurityPromptDlg {
    Q_OBJECT
public:
    explicit CPasswordSaveHintDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    // Replaces the first line of the template when not empty.
    QString m_strText;
};
