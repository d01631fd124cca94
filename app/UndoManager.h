#pragma once
// Undo history of one document: items in order with a position between the done and the undone
// ones, a redo tail dropped by every new change, at most 1000 items, and named groups that
// record several changes as one item.

#include <QString>

#include <vector>

class IUndoItem {
public:
    virtual void Release() = 0;
    virtual QString GetName() const = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Re-finds the objects the item refers to after the document was reloaded.
    virtual void Resolve() {}

protected:
    virtual ~IUndoItem() = default;
};

// Several items undone and redone as one; owns its items.
class CUndoGroup : public IUndoItem {
public:
    explicit CUndoGroup(const QString& name) : m_name(name) {}
    CUndoGroup(const CUndoGroup&) = delete;
    CUndoGroup& operator=(const CUndoGroup&) = delete;

    void Release() override { delete this; }
    QString GetName() const override { return m_name; }
    void Undo() override; // last item first
    void Redo() override; // first item first
    void Resolve() override {}

    // Takes ownership; a group without a name takes the first item's name.
    void Add(IUndoItem* item);
    int GetCount() const { return int(m_items.size()); }
    IUndoItem* GetItem(int index) const { return m_items[size_t(index)]; }

protected:
    ~CUndoGroup() override;

private:
    QString m_name;
    std::vector<IUndoItem*> m_items;
};

class CUndoManager {
public:
    static constexpr int kLimit = 1000;

    explicit CUndoManager(void* owner = nullptr) : m_owner(owner) {}
    virtual ~CUndoManager();
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    // Records a change that has just been made; takes ownership (null is ignored).
    virtual void AddItem(IUndoItem* item);
    virtual void Clear();
    // Opens a group (only the outermost call names it); returns the open group.
    virtual CUndoGroup* BeginGroup(const QString& name, int value = 0);
    // Closes one level; the outermost close records a non-empty group as one item and drops an
    // empty one without touching the history.
    virtual void EndGroup();
    virtual bool CanUndo() const { return m_position > 0; }
    virtual bool CanRedo() const { return m_position < int(m_items.size()); }
    virtual void Undo();
    virtual void Redo();
    virtual void TruncateRedo();

    void ResolveItems();
    void DeleteOldest();

    int GetCount() const { return int(m_items.size()); }
    int GetPosition() const { return m_position; }
    IUndoItem* GetItem(int index) const { return m_items[size_t(index)]; }
    int GetGroupValue() const { return m_groupValue; }

private:
    void* m_owner;
    CUndoGroup* m_group = nullptr;
    int m_groupValue = 0;
    int m_nesting = 0;
    std::vector<IUndoItem*> m_items;
    int m_position = 0;
};
