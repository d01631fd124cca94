// Undo history: redo tail, the 1000-item cap, nested and empty groups, group order.
#include "app/UndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records what happens to items in a shared log; each item knows its name.
struct Log {
    // One list for all items, so a comparison checks the order between items and not just the
    // calls on each one.
    std::vector<std::string> events;
    // Items constructed minus items destroyed; 0 at the end means that none leaked.
    int alive = 0;
};

// Items must be created with new and ended through Release, which deletes them; the private
// destructor keeps them off the stack. The log has to outlive every item.
class Item : public IUndoItem {
public:
    Item(Log* log, std::string name) : m_log(log), m_name(std::move(name)) { ++m_log->alive; }
    void Release() override
    {
        // Logged before the delete, because the name is gone afterwards.
        m_log->events.push_back("release " + m_name);
        delete this;
    }
    QString GetName() const override { return QString::fromStdString(m_name); }
    void Undo() override { m_log->events.push_back("undo " + m_name); }
    void Redo() override { m_log->events.push_back("redo " + m_name); }
    void Resolve() override { m_log->events.push_back("resolve " + m_name); }

private:
    ~Item() override { --m_log->alive; }
    Log* m_log;
    std::string m_name;
};

TEST(UndoManager, NewChangeAfterUndoDropsTheRedoTail)
{
    Log log;
    CUndoManager m;
    m.AddItem(new Item(&log, "a"));
    m.AddItem(new Item(&log, "b"));
    m.AddItem(new Item(&log, "c"));
    m.Undo();
    m.Undo();
    EXPECT_TRUE(m.CanRedo());
    // Two undos left the position at 1, with b and c as the redo tail. Adding d releases c and
    // then b, last first, and leaves a and d.
    m.AddItem(new Item(&log, "d"));
    EXPECT_FALSE(m.CanRedo());
    EXPECT_EQ(m.GetCount(), 2);
    EXPECT_EQ(m.GetItem(1)->GetName(), QString("d"));
    EXPECT_EQ(log.events, (std::vector<std::string>{"undo c", "undo b", "release c", "release b"}));

    // Undo and redo move the position and stop at the ends.
    log.events.clear();
    m.Undo();
    m.Undo();
    // One undo more than there are items: it must do nothing, so the log shows just two undo
    // entries. The third Redo below is the same check at the other end.
    m.Undo();
    EXPECT_FALSE(m.CanUndo());
    m.Redo();
    m.Redo();
    m.Redo();
    EXPECT_FALSE(m.CanRedo());
    EXPECT_EQ(log.events, (std::vector<std::string>{"undo d", "undo a", "redo a", "redo d"}));
    m.Clear();
    EXPECT_EQ(log.alive, 0);
    EXPECT_FALSE(m.CanUndo());
}

TEST(UndoManager, HistoryKeepsAtMostOneThousandItems)
{
    Log log;
    CUndoManager m;
    // Adds items "0" to "1000". The last one exceeds the cap, so "0" is released, "1" becomes the
    // first item and the position stays at 1000.
    for (int i = 0; i < 1001; ++i)
        m.AddItem(new Item(&log, std::to_string(i)));
    EXPECT_EQ(m.GetCount(), 1000);
    EXPECT_EQ(m.GetPosition(), 1000);
    EXPECT_EQ(m.GetItem(0)->GetName(), QString("1"));
    EXPECT_EQ(log.events, std::vector<std::string>{"release 0"});
    EXPECT_EQ(log.alive, 1000);
}

TEST(UndoManager, NestedGroupsRecordOneItemNamedByTheOuterCall)
{
    Log log;
    {
        // The block ends the manager's life before the items still alive are counted, so its
        // destructor is tested as well.
        CUndoManager m;
        m.BeginGroup("Delete Annots", 7);
        // The inner call brings its own name and no value; neither may replace the name and the 7
        // of the outer group.
        m.BeginGroup("inner");
        m.AddItem(new Item(&log, "a"));
        m.AddItem(new Item(&log, "b"));
        // Closes the inner level only. Items a and b stay pending and end up with c in one group
        // of 3.
        m.EndGroup();
        EXPECT_EQ(m.GetCount(), 0) << "nothing is recorded until the outer group closes";
        m.AddItem(new Item(&log, "c"));
        EXPECT_EQ(m.GetGroupValue(), 7);
        m.EndGroup();
        ASSERT_EQ(m.GetCount(), 1);
        auto* group = dynamic_cast<CUndoGroup*>(m.GetItem(0));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetName(), QString("Delete Annots"));
        EXPECT_EQ(group->GetCount(), 3);

        // Undo runs the group's items last first, redo first first.
        m.Undo();
        m.Redo();
        EXPECT_EQ(log.events, (std::vector<std::string>{"undo c", "undo b", "undo a", "redo a", "redo b", "redo c"}));

        // Resolve reaches top-level items only.
        log.events.clear();
        m.AddItem(new Item(&log, "top"));
        m.ResolveItems();
        EXPECT_EQ(log.events, std::vector<std::string>{"resolve top"});
    }
    EXPECT_EQ(log.alive, 0) << "the manager releases groups and their items";
}

TEST(UndoManager, EmptyGroupRecordsNothingAndKeepsTheRedoTail)
{
    Log log;
    CUndoManager m;
    m.AddItem(new Item(&log, "a"));
    m.Undo();
    m.BeginGroup("Move Annots");
    // With no items added, closing the group must act as if it had never been opened: a stays
    // undone and can still be redone.
    m.EndGroup();
    EXPECT_EQ(m.GetCount(), 1);
    EXPECT_TRUE(m.CanRedo());

    // An unnamed group takes its first item's name; an unmatched EndGroup changes nothing.
    m.BeginGroup(QString());
    m.AddItem(new Item(&log, "first"));
    m.AddItem(new Item(&log, "second"));
    m.EndGroup();
    m.EndGroup();
    // The redo tail a was dropped when the named-by-item group was recorded, so the single item
    // left is that group.
    EXPECT_EQ(m.GetCount(), 1);
    EXPECT_EQ(m.GetItem(0)->GetName(), QString("first"));
}

} // namespace
