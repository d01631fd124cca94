// The file list view: scrolling by wheel, scroll bar and keys stops at both ends; the pressed
// entry's move and delete commands; thumbnails made on a worker and filled in when ready, and
// called off when the list closes.

#include "home/FileListView.h"
#include "engine/PdfEngine.h"
#include "home/FileThumbnailJobs.h"
#include "resources/ResourceIds.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"
#include "ui/SkinImage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

class FileListViewTest : public ::testing::Test {
protected:
    // The skin manager is released before its folder is set, so that no test goes on with the
    // pictures and folder of the one before it.
    void SetUp() override
    {
        PDF_LoadSDK();
        CSkinImageManager::Release();
        CSkinImageManager::Instance()->SetSkinFolder(vtest::BuildDir() + QStringLiteral("/bin/Skins/"));
    }
    // The number sets both the file name, by which tests check the order, and the page width: file
    // 0 has a page of 300 x 400, file 1 one of 310 x 400.
    QString MakeFile(int i)
    {
        const QString path = m_dir.filePath(QString("file%1.pdf").arg(i));
        vtest::WritePagesPdf(path, {QSize(300 + 10 * i, 400)});
        return path;
    }
    // The view as a user scrolls it: wheel, scroll-bar actions or keys.
    void Do(CFileListView& view, const QString& how)
    {
        if (how == "wheel-down" || how == "wheel-up") {
            const QPointF at(100, 100);
            // One notch of a wheel is 120 units, and a negative value scrolls down.
            QWheelEvent e(at, view.mapToGlobal(at), QPoint(), QPoint(0, how == "wheel-down" ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&view, &e);
        } else if (how == "line-down")
            view.Scroll(CFileListView::kLineDown);
        else if (how == "line-up")
            view.Scroll(CFileListView::kLineUp);
        else if (how == "bottom")
            view.Scroll(CFileListView::kBottom);
        else if (how == "top")
            view.Scroll(CFileListView::kTop);
        else if (how.startsWith("key-")) {
            // Any key name other than these two counts as Home.
            const int key = how == "key-down" ? Qt::Key_Down : how == "key-end" ? Qt::Key_End : Qt::Key_Home;
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &e);
        }
    }
    // Each test gets its own fixture object and so its own folder, which is removed with its files
    // at the end.
    QTemporaryDir m_dir;
};

TEST_F(FileListViewTest, ScrollingStopsAtBothEnds)
{
    CFileListView view;
    view.resize(400, 300);
    view.show();
    for (int i = 0; i < 12; ++i)
        view.AddFile(MakeFile(i));
    view.AddFile(m_dir.filePath("missing.pdf"));
    view.AddFile(QString());
    ASSERT_EQ(view.GetItemCount(), 12) << "missing files add no entry";
    EXPECT_TRUE(view.GetScrollBar()->isEnabled());
    // Both read the rectangle anew at each call, since scrolling moves the entries themselves.
    const auto lastBottom = [&] { return view.GetItem(11)->GetRect().bottom; };
    const auto firstTop = [&] { return view.GetItem(0)->GetRect().top; };
    // Taken before any scrolling, this is the position that every return to the start must reach
    // exactly.
    const int top = firstTop();
    // The steps build on each other: each starts where the last one left the list. The 40 notches
    // go far beyond the end to show that the surplus is dropped, and repeating a step at an end
    // must change nothing.
    const struct {
        const char* how;
        int times;
        bool atTop, atBottom;
    } steps[] = {
        {"wheel-up", 3, true, false},  {"wheel-down", 1, false, false}, {"wheel-down", 40, false, true},
        {"line-down", 2, false, true}, {"wheel-up", 40, true, false},   {"line-up", 2, true, false},
        {"bottom", 1, false, true},    {"bottom", 1, false, true},      {"top", 1, true, false},
        {"key-down", 1, false, false}, {"key-end", 1, false, true},     {"key-down", 3, false, true},
        {"key-home", 1, true, false},
    };
    for (const auto& s : steps) {
        for (int i = 0; i < s.times; ++i)
            Do(view, s.how);
        EXPECT_EQ(firstTop() == top, s.atTop) << s.how << " " << s.times;
        // At the end of the list the last entry stops 4 above the view's lower edge, at 300 - 4 =
        // 296.
        EXPECT_EQ(lastBottom() == 296, s.atBottom) << s.how << " " << s.times << ": " << lastBottom();
        EXPECT_LE(firstTop(), top) << "never past the start";
        EXPECT_GE(lastBottom(), 296) << "never past the end";
        // The offset runs from zero downwards while the bar's value runs upwards, so they differ
        // only in sign.
        EXPECT_EQ(view.GetScrollBar()->value(), -view.GetScrollOffset());
    }

    // A list that fits does not scroll at all.
    CFileListView small;
    small.resize(400, 300);
    small.show();
    small.AddFile(MakeFile(0));
    const CRect before = small.GetItem(0)->GetRect();
    Do(small, "wheel-down");
    Do(small, "bottom");
    EXPECT_EQ(small.GetItem(0)->GetRect(), before);
    EXPECT_FALSE(small.GetScrollBar()->isEnabled());
}

TEST_F(FileListViewTest, PressedEntryCommandsKeepTheEnds)
{
    CFileListView view;
    view.resize(400, 300);
    view.show();
    for (int i = 0; i < 3; ++i)
        view.AddFile(MakeFile(i));
    const auto press = [&](int i) {
        // Left of the entry's buttons, on its name.
        const CRect r = view.GetItem(i)->GetRect();
        const QPointF at(r.left + 20, r.top + r.Height() / 2);
        // A click needs both events. The release still names the left button as the one that
        // changed, but lists no button as held down.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, view.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &e);
        }
    };
    // Base names in list order, for example "file0" for file0.pdf.
    const auto paths = [&] {
        QStringList names;
        for (int i = 0; i < view.GetItemCount(); ++i)
            names << QFileInfo(view.GetItemPath(i)).baseName();
        return names;
    };
    press(0);
    EXPECT_EQ(view.GetSelectedItem(), view.GetItem(0));
    EXPECT_TRUE(view.GetItem(0)->IsChecked());
    // The first entry is already at the top, so this must leave the order alone; the move down of
    // the last one below is the same case at the other end.
    view.SendMessage(WM_COMMAND, ID_HOME_MOVE_UP, 0);
    press(2);
    EXPECT_FALSE(view.GetItem(0)->IsChecked()) << "the next press unchecks the previous entry";
    view.SendMessage(WM_COMMAND, ID_HOME_MOVE_DOWN, 0);
    EXPECT_EQ(paths(), QStringList({"file0", "file1", "file2"})) << "the ends do not move";
    // A command uses up its target, so each one that should act needs a press before it. The
    // second move down further on has none and does nothing.
    press(0);
    view.SendMessage(WM_COMMAND, ID_HOME_MOVE_DOWN, 0);
    EXPECT_EQ(paths(), QStringList({"file1", "file0", "file2"}));
    view.SendMessage(WM_COMMAND, ID_HOME_MOVE_DOWN, 0);
    EXPECT_EQ(paths(), QStringList({"file1", "file0", "file2"})) << "the command target is used once";
    // Index 1 is file0 by now, after the move.
    press(1);
    view.SendMessage(WM_COMMAND, ID_HOME_LIST_DELETE, 0);
    EXPECT_EQ(paths(), QStringList({"file1", "file2"}));
    EXPECT_EQ(view.GetSelectedItem(), nullptr) << "no pointer to the deleted entry";
    EXPECT_EQ(view.GetPressedItem(), nullptr);
    // The entries after the deleted one move up, with the usual gap of 2 between rows.
    EXPECT_EQ(view.GetItem(1)->GetRect().top, view.GetItem(0)->GetRect().bottom + 2) << "laid out again";
    view.SetItemStatus(0, 2);
    EXPECT_EQ(view.GetItem(0)->GetStatus(), 2);
    // An index past the end gives an empty path instead of failing.
    EXPECT_EQ(view.GetItemPath(7), QString());
}

TEST_F(FileListViewTest, ThumbnailsArriveFromAWorker)
{
    const QString locked = m_dir.filePath("locked.pdf");
    // This file needs a password to open, so its page cannot be drawn and the entry shows a
    // picture of its own instead.
    ASSERT_TRUE(vtest::EncryptPdf(MakeFile(1), locked, "u", "o", 256));
    QFile damaged(m_dir.filePath("damaged.pdf"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a pdf");
    damaged.close();
    CFileListView view;
    view.resize(900, 700);
    view.show();
    // Set before the files are added, because the casts below expect tiles, and a cast to the
    // wrong class gives null.
    view.SetViewMode(CFileItemGroup::kGrid);
    view.AddFile(MakeFile(0));
    view.AddFile(locked);
    view.AddFile(damaged.fileName());
    ASSERT_EQ(view.GetItemCount(), 3);
    auto* tile = dynamic_cast<CFileItemEx*>(view.GetItem(0));
    ASSERT_NE(tile, nullptr);
    // Complete means that no request is outstanding, not that each one gave a picture: the damaged
    // file counts as done too.
    ASSERT_TRUE(vtest::WaitUntil([&] { return view.ThumbnailsComplete(); }));
    // The page of 300 x 400 is scaled to a width of 140, and 140 * 400 / 300 = 186.7 rounds to
    // 187.
    EXPECT_EQ(tile->GetThumbnail().size(), QSize(140, 187));
    EXPECT_TRUE(dynamic_cast<CFileItemEx*>(view.GetItem(1))->HasThumbnail()) << "the lock picture";
    EXPECT_FALSE(dynamic_cast<CFileItemEx*>(view.GetItem(2))->HasThumbnail()) << "the placeholder";
    // Tiles placed in rows of 240 with gaps of 20.
    EXPECT_EQ(view.GetItem(1)->GetRect().left, view.GetItem(0)->GetRect().right + 20);

    // Entries deleted while their pictures are on the way: nothing arrives for them.
    view.SetViewMode(CFileItemGroup::kGrid);
    view.AddFile(MakeFile(2));
    // No events are processed between adding and clearing, so a result for the new file could only
    // be delivered after its entry is gone.
    view.Clear();
    EXPECT_EQ(view.GetItemCount(), 0);
    QElapsedTimer waited;
    waited.start();
    // There is nothing to wait for when nothing should happen, so events run for a fixed 300 ms in
    // which a late result would show up.
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(view.ThumbnailsComplete());
}

// What the kernel saw of the files of one folder being opened and closed (inotify).
class FolderOpens {
public:
    // Without the non-blocking flag, Read would hang as soon as it had taken the last event.
    explicit FolderOpens(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // IN_CLOSE covers files opened for reading as well as for writing, so each opening has a
        // matching close. If either call fails, m_ok stays false and the test stops before it
        // trusts the counts.
        m_ok = m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE) >= 0;
    }
    ~FolderOpens()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_ok; }
    // Takes the events so far.
    void Read()
    {
        // The buffer is read as inotify_event records, so it needs their alignment.
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t got;
        // Once the queue is empty the read returns -1, which ends the loop.
        while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0)
            for (char* at = buffer; at < buffer + got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(at);
                opened += (e->mask & IN_OPEN) ? 1 : 0;
                closed += (e->mask & IN_CLOSE) ? 1 : 0;
                // Records vary in length: the file name follows the fixed part, and len is the
                // space it takes.
                at += sizeof(inotify_event) + e->len;
            }
    }
    // Totals since the watch began; Read adds to them and never resets them. They are equal when
    // no file in the folder is open.
    int opened = 0, closed = 0;

private:
    int m_fd;
    bool m_ok = false;
};

// A long list of heavy files closed while it fills in, as at a quit: the files still queued are
// never opened, and once the list is gone none of its workers has a file open (the program
// unloads the engine after its windows). The workers are shared, first come first served: a later
// list's thumbnail arrives only after every earlier request was taken.
TEST_F(FileListViewTest, ClosingAListCallsOffItsThumbnails)
{
    // A folder apart from m_dir, so that the later list's own file is not counted.
    QTemporaryDir heavy;
    // Grows with the number of workers, so that most requests are still queued when the list
    // closes. With 4 workers there are 36 files, and fewer than 18 openings are allowed.
    const int files = 4 * FileThumbnailWorkerCount() + 20;
    for (int i = 0; i < files; ++i)
        ASSERT_TRUE(QFile::copy(vtest::Fixture("driver/heavy-forms.pdf"), heavy.filePath(QString("h%1.pdf").arg(i))));
    // The watch starts after the copying, which would otherwise count as openings.
    FolderOpens opens(heavy.path());
    ASSERT_TRUE(opens.ok());
    auto list = std::make_unique<CFileListView>();
    list->resize(900, 700);
    list->show();
    list->SetViewMode(CFileItemGroup::kGrid);
    for (int i = 0; i < files; ++i)
        list->AddFile(heavy.filePath(QString("h%1.pdf").arg(i)));
    ASSERT_EQ(list->GetItemCount(), files);
    // If all pictures were ready already, closing the list would have nothing to call off and the
    // checks below would prove nothing.
    ASSERT_FALSE(list->ThumbnailsComplete());
    list.reset();
    // Read at once, with no waiting: the list's destructor may return only when its workers have
    // closed their files.
    opens.Read();
    EXPECT_EQ(opens.opened, opens.closed) << "workers still read files of the closed list";

    CFileListView later;
    later.SetViewMode(CFileItemGroup::kGrid);
    later.AddFile(MakeFile(0));
    ASSERT_TRUE(vtest::WaitUntil([&] { return later.ThumbnailsComplete(); }));
    EXPECT_TRUE(dynamic_cast<CFileItemEx*>(later.GetItem(0))->HasThumbnail());
    // Adds whatever was opened since the first reading, so the limit covers the whole time from
    // the first list's start.
    opens.Read();
    EXPECT_LT(opens.opened, files / 2) << "files opened for a list already closed";
    EXPECT_EQ(opens.opened, opens.closed);
}

} // namespace
