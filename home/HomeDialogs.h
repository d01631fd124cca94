#pragma once
// The start page's small dialogs: Rename (IDD_RENAME), New Classification (IDD_NEW_CLASSIC) and the upload
// progress strip (IDD_UPLOAD_PROGRESS) with its close mark.

#include "ui/controls/SkinnedDialogFrame.h"

#include <functional>

class QProgressBar;

// The new name of a file: the folder and extension of path kept, newName between them. Empty,
// with error set, for a name that is empty, "." or "..", or holds a separator, ".." or a control
// character.
QString RenameTarget(const QString& path, const QString& newName, QString* error = nullptr);
// The name part of a file name: the text before its last "." (the whole name without one).
QString NameWithoutExtension(const QString& fileName);

class CRenameDlg : public CSkinnedDialogFrame {
    Q_OBJECT
public:
    explicit CRenameDlg(CWnd* parent = nullptr);
    void SetName(const QString& name) { m_name = name; }
    QString GetName() const { return m_name; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnNameChange();
    QString m_original;
    QString m_name;
};

class CNewClassicDlg : public CSkinnedDialogFrame {
    Q_OBJECT
public:
    explicit CNewClassicDlg(CWnd* parent = nullptr);
    // The name entered, trimmed; read after IDOK.
    QString m_strName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// Modeless progress of a transfer; its "X" calls cancel.
class CUploadProgressDlg : public CDialogEx {
    Q_OBJECT
public:
    CUploadProgressDlg(CWnd* owner, std::function<void()> cancel);
    void SetRange(int lower, int upper);
    void SetPos(int value);
    QProgressBar* Bar() const;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::function<void()> m_cancel;
};
