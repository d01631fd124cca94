/*
 * Keeps handlers in one list of id ranges, a single id being a range of one, and searches it in
 * order of registration. Without a CCmdUI the search runs the first matching command; with one, it
 * asks update handlers for the command's state. DoUpdate starts such a request and settles the
 * state when no target answers.
 */
#include "platform/CmdTarget.h"

void CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    m_bEnableChanged = false;
    if (target && target->OnCmdMsg(m_nID, this))
        return;
    // A handler may call Enable and still continue routing; its choice then stands.
    if (disableIfNoHandler && !m_bEnableChanged) {
        Enable(FALSE);
    }
}

bool CCmdTarget::HasCommandHandler(UINT id) const
{
    for (const Entry& e : m_entries)
        if (id >= e.first && id <= e.last && e.command)
            return true;
    return false;
}

void CCmdTarget::OnCommand(UINT id, std::function<void()> fn)
{
    m_entries.push_back({id, id, [fn = std::move(fn)](UINT) { fn(); }, {}});
}

void CCmdTarget::OnCommandRange(UINT first, UINT last, Handler fn)
{
    m_entries.push_back({first, last, std::move(fn), {}});
}

void CCmdTarget::OnUpdateCommandUI(UINT id, UpdateHandler fn) { m_entries.push_back({id, id, {}, std::move(fn)}); }

void CCmdTarget::OnUpdateCommandUIRange(UINT first, UINT last, UpdateHandler fn)
{
    m_entries.push_back({first, last, {}, std::move(fn)});
}

BOOL CCmdTarget::DispatchOwn(UINT id, CCmdUI* ui)
{
    if (ui) {
        // Update handlers answer first; a command handler alone means "enabled".
        for (const Entry& e : m_entries) {
            if (id < e.first || id > e.last || !e.update)
                continue;
            // Reset for each handler, so an earlier one's wish to continue does not carry over.
            ui->m_bContinueRouting = false;
            e.update(ui);
            if (!ui->m_bContinueRouting)
                return TRUE;
        }
        if (HasCommandHandler(id)) {
            ui->Enable(TRUE);
            return TRUE;
        }
        return FALSE;
    }
    // With 100 to 110 registered before a single 105, id 105 runs the range's handler.
    for (const Entry& e : m_entries) {
        if (id >= e.first && id <= e.last && e.command) {
            e.command(id);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, CCmdUI* ui) { return DispatchOwn(id, ui); }
