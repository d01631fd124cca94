#pragma once
// The small prompts around the protect and remove-security commands: the change-security question
// (569), the remove confirmation (623) and the save hint (389) with "Save" and "Later".

#include "platform/Dialog.h"

class CSecurityPromptDlg : public CDialogEx {
    Q_OBJECT
public:
    CSecurityPromptDlg(UINT templateId, CWnd* parent);
    BOOL OnInitDialog() override;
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
