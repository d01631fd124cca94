#pragma once
// The two pages of the password protection dialog: the open password (IDD_OPEN_PASSWORD_PAGE) and the
// permission password with its rights (IDD_PERMISSION_PASSWORD_PAGE). Each shows its password boxes and a
// "More Options" button that opens the lower section with the algorithm (and the rights).

#include "platform/Dialog.h"
#include "protect/PermissionWord.h"

#include <QImage>

#include <functional>

class CComboBox;

// What a page's two password boxes hold.
enum class PasswordEntry { Empty, Set, Mismatch, TooLong };

// The longest password the engine takes, in UTF-8 bytes.
constexpr int kMaxPasswordBytes = 127;

class CGroupFrames;

class CPasswordPage : public CDialogEx {
    Q_OBJECT
public:
    CPasswordPage(UINT templateId, CWnd* parent);
    ~CPasswordPage() override;

    // The password both boxes show at first, and the algorithm code (1-3) the combo shows.
    void SetInitialPassword(const QString& password) { m_initialPassword = password; }
    void SetInitialAlgorithm(int code) { m_initialAlgorithm = code; }
    // Whether "Don't encrypt metadata" starts checked.
    void SetInitialNoMetadata(bool noMetadata) { m_initialNoMetadata = noMetadata; }
    // Called with the height change when the lower section opens (+) or closes (-).
    void SetResizeHandler(std::function<void(int)> handler) { m_resize = std::move(handler); }

    // Empty when both boxes are empty; Set when they hold the same text of at most 127 bytes.
    PasswordEntry GetEntry() const;
    // The entered password (meaningful when GetEntry is Set).
    QString GetPassword() const;
    // The chosen algorithm code: 1 128-bit RC4, 2 128-bit AES, 3 256-bit AES.
    int GetAlgorithm() const;
    // "Don't encrypt metadata" is checked.
    bool GetNoMetadata() const;
    // The text of the confirmation label as shown.
    QString GetConfirmLabel() const;
    // Closes the lower section (telling the dialog when asked) and shows the page.
    void CollapseAndShow(bool resizeDialog);
    bool IsExpanded() const { return !m_collapsed; }
    // Empties both boxes so no password stays on screen or in the controls.
    void WipePasswords();

    BOOL OnInitDialog() override;

protected:
    void OnPaint() override;
    struct Ids {
        int password, confirm, passwordEye, confirmEye, passwordLabel, confirmLabel;
    };
    virtual Ids PageIds() const = 0;

private:
    void ToggleSection();
    void ShowArrow();
    void ToggleEcho(int editId);

    QString m_initialPassword;
    int m_initialAlgorithm = 3;
    bool m_initialNoMetadata = false;
    std::function<void(int)> m_resize;
    bool m_collapsed = true;
    QImage m_arrow[4]; // the More Options arrow's state pictures; null without the skin
    int m_collapsedHeight = 0, m_expandedHeight = 0;
    CGroupFrames* m_frames; // child object: a rounded frame around each box and its eye
};

class COpenPwdDlg : public CPasswordPage {
    Q_OBJECT
public:
    explicit COpenPwdDlg(CWnd* parent);

protected:
    Ids PageIds() const override;
};

class CPermPwdDlg : public CPasswordPage {
    Q_OBJECT
public:
    explicit CPermPwdDlg(CWnd* parent);

    // The document's permission word, shown by the rights controls.
    void SetInitialPermissions(int word) { m_initialWord = word; }
    BOOL OnInitDialog() override;
    // The rights as chosen.
    PermissionChoices GetChoices() const;
    // True when the user left the rights as they were shown.
    bool RightsUntouched() const { return GetChoices() == ReadPermissionWord(m_initialWord); }
    // The word to write: the document's own while the rights are untouched, else the one built.
    int GetPermissionWord() const { return RightsUntouched() ? m_initialWord : BuildPermissionWord(GetChoices()); }

protected:
    Ids PageIds() const override;

private:
    int m_initialWord = -4;
};
