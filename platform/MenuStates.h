#pragma once
// A hidden window that answers a popup menu's update pass with states decided beforehand, so that
// a tool's menu shows its own enabled items whatever the owner view's command states say. Pass it
// as the owner of CMenu::TrackPopupMenu.

#include "platform/Wnd.h"

#include <map>

class CMenuStates : public CWnd {
public:
    explicit CMenuStates(QWidget* parent) : CWnd(parent) { hide(); }
    std::map<UINT, bool> enabled;
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override
    {
        auto it = enabled.find(id);
        if (it == enabled.end())
            return FALSE;
        if (ui)
            ui->Enable(it->second);
        return TRUE;
    }
};
