#pragma once
// Asks for a destination folder: an edit box that can be typed into and a browse button. After
// IDOK m_strFolder holds the folder with a trailing separator (or nothing when left empty).

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"

class CSelectFolderDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CSelectFolderDlg(CWnd* parent = nullptr);

    QString m_strInitFolder;
    QString m_strFolder;
    // A caption in place of the template's (empty: the template's).
    QString m_strTitle;

    // The folder a user typed, with a trailing separator when it has none.
    static QString WithTrailingSeparator(const QString& folder);
    // Opens the browser and puts its answer (empty when cancelled) into the edit box.
    void Browse();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The system folder browser; an empty result means cancelled.
    virtual QString BrowseForFolder(const QString& title, const QString& start);
};

// Asks for a folder through the folder box (IDD_SELECT_FOLDER) with `title` as its caption, starting at
// `*folder`. True with the chosen folder (trailing separator) in `*folder`; false when cancelled
// or left empty (`*folder` unchanged).
bool BrowseForFolder(const QString& title, QString* folder, CWnd* owner);
