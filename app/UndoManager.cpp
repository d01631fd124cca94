#include "app/UndoManager.h"

#include <algorithm>

CUndoGroup::~CUndoGroup()
{
    for (IUndoItem* item : m_items)
        item->Release(); // by hand: the group owns its items
}

void CUndoGroup::Undo()
{
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        (*it)->Undo();
}

void CUndoGroup::Redo()
{
    for (IUndoItem* item : m_items)
        item->Redo();
}

void CUndoGroup::Add(IUndoItem* item)
{
    if (!item)
        return;
    if (m_name.isEmpty())
        m_name = item->GetName();
    m_items.push_back(item);
}

CUndoManager::~CUndoManager()
{
    Clear();
    if (m_group)
        m_group->Release(); // by hand: the manager owns its items
}

void CUndoManager::AddItem(IUndoItem* item)
{
    if (!item)
        return;
    if (m_group) {
        m_group->Add(item);
        return;
    }
    if (m_position < int(m_items.size()))
        TruncateRedo();
    while (int(m_items.size()) >= kLimit)
        DeleteOldest();
    m_items.push_back(item);
    m_position = int(m_items.size());
}

void CUndoManager::Clear()
{
    for (IUndoItem* item : m_items)
        item->Release(); // by hand: the manager owns its items
    m_items.clear();
    m_position = 0;
}

CUndoGroup* CUndoManager::BeginGroup(const QString& name, int value)
{
    if (m_nesting == 0) {
        m_group = new CUndoGroup(name);
        m_groupValue = value;
    }
    ++m_nesting;
    return m_group;
}

void CUndoManager::EndGroup()
{
    if (m_nesting <= 0)
        return; // unmatched: nothing is open
    if (--m_nesting > 0)
        return;
    CUndoGroup* group = m_group;
    m_group = nullptr;
    if (group->GetCount() > 0)
        AddItem(group);
    else
        group->Release(); // by hand: an empty group is no undo step
}

void CUndoManager::Undo()
{
    if (m_position <= 0)
        return;
    // The position moves after the item ran, so an item that records something while undoing
    // cannot drop itself as part of the redo tail.
    m_items[size_t(m_position - 1)]->Undo();
    m_position = std::min(m_position - 1, int(m_items.size()));
}

void CUndoManager::Redo()
{
    if (m_position >= int(m_items.size()))
        return;
    IUndoItem* item = m_items[size_t(m_position)];
    ++m_position;
    item->Redo();
}

void CUndoManager::TruncateRedo()
{
    while (int(m_items.size()) > m_position) {
        m_items.back()->Release(); // by hand: the manager owns its items
        m_items.pop_back();
    }
}

void CUndoManager::ResolveItems()
{
    for (IUndoItem* item : m_items)
        item->Resolve();
}

void CUndoManager::DeleteOldest()
{
    if (m_items.empty())
        return;
    m_items.front()->Release(); // by hand: the manager owns its items
    m_items.erase(m_items.begin());
    if (m_position > 0)
        --m_position;
}
