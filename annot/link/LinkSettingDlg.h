#pragma once
// The "Link" dialog: how a link looks (border, thickness, colour, highlight, visible rectangle) and
// what it does (jump to a page view, open a web page, open a file). It opens with the settings it
// is given (an existing link's, or the defaults for a new one) and hands back the user's choices;
// the caller writes them into the link.

#include "annot/link/LinkSettings.h"
#include "platform/Dialog.h"

class CBrxEdt_LinkSettingDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CBrxEdt_LinkSettingDlg(CWnd* parent = nullptr);

    // Set before DoModal; after IDOK, the choices.
    LinkSettings m_settings;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void ChooseAction(LinkAction action);
    void OnVisibleRect();
    void OnColor();
    void OnBrowse();
    void FillCombo(int id, const std::initializer_list<std::pair<UINT, int>>& items, int current);

    QString m_okCaption;
    LinkSettings m_initial;
};
