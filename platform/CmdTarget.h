#pragma once
// Command routing: every object that can carry out commands keeps a table of handlers by
// command id (or id range); update-UI handlers tell whether a command is enabled or checked.

#include "platform/WinTypes.h"

#include <functional>
#include <vector>

class CCmdTarget;

// State request for one command, filled in by update-UI handlers during the idle pass.
class CCmdUI {
public:
    explicit CCmdUI(UINT id = 0) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    UINT m_nID;
    bool m_bEnableChanged = false; // some handler called Enable
    bool m_bContinueRouting = false;

    virtual void Enable(BOOL on = TRUE)
    {
        m_enabled = on != 0;
        m_bEnableChanged = true;
    }
    virtual void SetCheck(int check = 1)
    {
        m_check = check;
        m_checkChanged = true;
    }
    virtual void SetText(const QString& text) { m_text = text; }
    void ContinueRouting() { m_bContinueRouting = true; }

    // Routes this request through target; a command that has a handler but no update
    // handler is enabled, one with neither is disabled when disableIfNoHandler is set.
    void DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    bool IsEnabled() const { return m_enabled; }
    int GetCheck() const { return m_check; }
    bool CheckChanged() const { return m_checkChanged; }
    const QString& GetText() const { return m_text; }

private:
    bool m_enabled = true;
    int m_check = 0;
    bool m_checkChanged = false;
    QString m_text;
};

class CCmdTarget {
public:
    using Handler = std::function<void(UINT id)>;
    using UpdateHandler = std::function<void(CCmdUI* ui)>;

    virtual ~CCmdTarget() = default;

    // Carries out command id (ui == nullptr) or answers its update-UI request (ui != nullptr).
    // Returns TRUE when this target (or one it routes to) handled it. Overrides route on to
    // other targets in the framework's order.
    virtual BOOL OnCmdMsg(UINT id, CCmdUI* ui);

    // TRUE when this target's own table has a command handler for id.
    bool HasCommandHandler(UINT id) const;

protected:
    void OnCommand(UINT id, std::function<void()> fn);
    void OnCommandRange(UINT first, UINT last, Handler fn);
    void OnUpdateCommandUI(UINT id, UpdateHandler fn);
    void OnUpdateCommandUIRange(UINT first, UINT last, UpdateHandler fn);

    // Looks only at this object's own tables (no routing).
    BOOL DispatchOwn(UINT id, CCmdUI* ui);

private:
    struct Entry {
        UINT first;
        UINT last;
        Handler command;
        UpdateHandler update;
    };
    std::vector<Entry> m_entries; // first match wins, in registration order
};
