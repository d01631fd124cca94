// The split dialogs filled as a user would: the choices they hand back and the refusals.
#include "pages/SplitCommand.h"
#include "pages/SplitDlgs.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A click as the user gives it, with its notification handled.
void Click(CDialog& dlg, int id)
{
    if (auto* button = dlg.GetDlgItemAs<CButton>(id))
        button->Click();
    vtest::ProcessEvents();
}

// Fills the output options with `fill`, presses OK (and Cancel when it stayed open); the texts of
// message boxes shown meanwhile go to `messages`.
INT_PTR RunOutput(CSplitOutputDlg& dlg, const std::function<void()>& fill, QStringList* messages, bool cancel = false)
{
    // Texts are appended and the list is not emptied here, so a test that reuses it sees the
    // messages of earlier runs too.
    SetMessageBoxResponder([messages](const QString& text, const QString&, UINT) {
        *messages << text;
        return IDOK;
    });
    // Queued before DoModal, which blocks. The callback is copied, but what it captures by
    // reference stays valid because the calling test waits in DoModal.
    QTimer::singleShot(0, &dlg, [&dlg, fill, cancel] {
        fill();
        // Lets pending control notifications arrive before the button is handled.
        vtest::ProcessEvents();
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(cancel ? IDCANCEL : IDOK, BN_CLICKED), 0);
        // Still visible means OK was refused. The result is then IDCANCEL, the same as for a
        // requested cancel, so a caller tells the two apart by the messages.
        if (dlg.isVisible())
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    const INT_PTR result = dlg.DoModal();
    SetMessageBoxResponder({});
    return result;
}

TEST(SplitDialogs, SplitDialogHandsBackModeAndLimits)
{
    // A null text leaves its box alone, and the limit that is not typed is expected back as 1.
    // "2.5" comes back as 2, since the limit is held in whole megabytes. The "5000" row still
    // closes with OK.
    struct Case {
        int radio;
        const char *pages, *megabytes;
        int mode, maxPages, maxMB;
    } cases[] = {
        {IDC_SPLIT_PDF_BY_PAGES, "7", nullptr, 0, 7, 1},
        {IDC_SPLIT_PDF_BY_SIZE, nullptr, "2.5", 1, 1, 2},
        {IDC_SPLIT_PDF_BY_BOOKMARKS, nullptr, nullptr, 2, 1, 1},
        {IDC_SPLIT_PDF_BY_PAGES, "5000", nullptr, 0, 1, 1}, // above 1000: the box keeps its value
    };
    QStringList messages;
    SetMessageBoxResponder([&messages](const QString& text, const QString&, UINT) {
        messages << text;
        return IDOK;
    });
    for (const Case& c : cases) {
        CSplitPDFDlg dlg;
        // applyShown starts as true, so the check for false below can pass only if the callback
        // ran and read the control.
        bool pagesEnabled = false, sizeEnabled = false, applyShown = true;
        QTimer::singleShot(0, &dlg, [&] {
            Click(dlg, c.radio);
            // Sampled while the dialog is open and right after the radio click, since visibility
            // means nothing once it has closed.
            pagesEnabled = dlg.GetDlgItem(IDC_SPLIT_PDF_PAGES)->isEnabled();
            sizeEnabled = dlg.GetDlgItem(IDC_SPLIT_PDF_MEGABYTES)->isEnabled();
            applyShown = dlg.GetDlgItem(IDC_SPLIT_PDF_APPLY_MULTIPLE)->isVisible();
            if (c.pages)
                dlg.SetDlgItemText(IDC_SPLIT_PDF_PAGES, c.pages);
            if (c.megabytes)
                dlg.SetDlgItemText(IDC_SPLIT_PDF_MEGABYTES, c.megabytes);
            vtest::ProcessEvents();
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            if (dlg.isVisible())
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        // Also proves that OK was accepted, because the fallback Cancel would give another result.
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nSplitMode, c.mode);
        EXPECT_EQ(dlg.m_nMaxPages, c.maxPages) << c.radio;
        EXPECT_EQ(dlg.m_nMaxMB, c.maxMB);
        // Each limit box is enabled in its own mode only, so in bookmark mode (2) both are
        // disabled.
        EXPECT_EQ(pagesEnabled, c.mode == 0);
        EXPECT_EQ(sizeEnabled, c.mode == 1);
        EXPECT_FALSE(applyShown); // the split dialog offers no batch run
    }
    SetMessageBoxResponder({});
}

TEST(SplitDialogs, OutputOptionsNeedAFolderAndKeepTheLastOk)
{
    QStringList messages;
    QTemporaryDir dir;
    const QString parts = dir.filePath("parts");
    // One dialog object serves the next three runs, which shows what its members keep from one
    // DoModal to the next.
    CSplitOutputDlg dlg;
    // "A folder on my computer" without a folder: told, and the dialog stays.
    EXPECT_EQ(RunOutput(
                  dlg, [&] { Click(dlg, IDC_SPLIT_OUTPUT_OTHER_FOLDER); }, &messages),
              IDCANCEL);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Please select the target folder!");
    // The other folder was clicked in the refused run, yet the member is still 1: choices reach
    // the members only with an accepted OK.
    EXPECT_EQ(dlg.m_bSameFolder, 1);

    EXPECT_EQ(RunOutput(
                  dlg,
                  [&] {
                      Click(dlg, IDC_SPLIT_OUTPUT_OTHER_FOLDER);
                      dlg.SetDlgItemText(IDC_SPLIT_OUTPUT_FOLDER, parts);
                      Click(dlg, IDC_SPLIT_OUTPUT_LABEL_AFTER);
                      dlg.SetDlgItemText(IDC_SPLIT_OUTPUT_LABEL, "Teil");
                      // This click and the next switch something off: the separator flag ends at
                      // 0, and the click on the keep-files box ends with m_bOverwrite at 1.
                      Click(dlg, IDC_SPLIT_OUTPUT_USE_SEPARATOR);
                      Click(dlg, IDC_SPLIT_OUTPUT_KEEP_FILES);
                  },
                  &messages),
              IDOK);
    EXPECT_EQ(dlg.m_bSameFolder, 0);
    EXPECT_EQ(dlg.m_strTargetFolder, parts);
    EXPECT_EQ(dlg.m_nLabelMode, 2);
    EXPECT_EQ(dlg.m_strLabel, "Teil");
    EXPECT_EQ(dlg.m_bUseSeparator, 0);
    EXPECT_EQ(dlg.m_bOverwrite, 1);

    // Cancel leaves the earlier choices; bookmark mode offers (and checks) bookmark names.
    dlg.m_nSplitMode = 2;
    // Starts as false and is set inside the run, because the control's state has to be read while
    // the dialog is open.
    bool bookmarkNames = false;
    RunOutput(
        dlg,
        [&] {
            bookmarkNames = dlg.IsDlgButtonChecked(IDC_SPLIT_OUTPUT_BOOKMARK_NAMES) == BST_CHECKED &&
                            dlg.GetDlgItem(IDC_SPLIT_OUTPUT_BOOKMARK_NAMES)->isEnabled();
            Click(dlg, IDC_SPLIT_OUTPUT_SAME_FOLDER);
        },
        &messages, true);
    EXPECT_TRUE(bookmarkNames);
    EXPECT_EQ(dlg.m_nLabelMode, 2);
    EXPECT_EQ(dlg.m_strLabel, "Teil");

    // A document never saved offers no "same folder".
    CSplitOutputDlg untitled;
    // Set before the dialog runs, so that it is already in place when the controls are prepared.
    untitled.m_bSameFolderAvailable = 0;
    untitled.m_bSameFolder = 0;
    // Starts as true, so the check below fails if the callback never ran.
    bool sameEnabled = true;
    RunOutput(
        untitled, [&] { sameEnabled = untitled.GetDlgItem(IDC_SPLIT_OUTPUT_SAME_FOLDER)->isEnabled(); }, &messages,
        true);
    EXPECT_FALSE(sameEnabled);
}

TEST(SplitDialogs, OutputFolderIsAlwaysNew)
{
    QTemporaryDir dir;
    QString error;
    // The returned path ends with a slash, the same form as the folder given to SplitNaming in the
    // engine tests.
    EXPECT_EQ(MakeSplitOutputFolder(dir.path(), "Report", &error), dir.filePath("Report") + "/");
    // "Report" is now taken, so numbering starts at 1 and the existing folder is not reused.
    EXPECT_EQ(MakeSplitOutputFolder(dir.path(), "Report", &error), dir.filePath("Report1") + "/");
    // The temporary QFile closes at the end of the statement and leaves an empty file behind, so
    // the next free name is "Report3".
    QFile(dir.filePath("Report2")).open(QIODevice::WriteOnly); // a file of that name counts too
    EXPECT_EQ(MakeSplitOutputFolder(dir.path(), "Report", &error), dir.filePath("Report3") + "/");
    // A missing parent folder is reported and not created.
    EXPECT_EQ(MakeSplitOutputFolder(dir.filePath("gone"), "Report", &error), QString());
    EXPECT_FALSE(error.isEmpty());
    // "Report" to "Report3" exist already, so this takes every name up to "Report1000". The search
    // then gives up instead of trying 1001; if that limit changes, this loop must follow.
    for (int n = 4; n <= 1000; ++n)
        QDir(dir.path()).mkdir(QString("Report%1").arg(n));
    // Drops the text left by the missing parent, so the last check sees only this call's message.
    error.clear();
    EXPECT_EQ(MakeSplitOutputFolder(dir.path(), "Report", &error), QString());
    EXPECT_TRUE(error.startsWith("No new folder")) << error.toStdString();
}

} // namespace
