#pragma once
// One step of the find pane (Next or Previous), waited for when it goes on in the background
// (pages' texts read and counted on workers); true when it showed a match.

#include "docview/FindPane.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace inputtest {

inline bool FindStep(CFindTextDlg* pane, bool forward)
{
    QSignalSpy finished(pane, &CFindTextDlg::StepFinished);
    const bool shown = forward ? pane->FindNext() : pane->FindPrevious();
    if (!pane->IsSearching())
        return shown;
    if (finished.isEmpty() && !finished.wait(30000)) // a hang only
        return false;
    EXPECT_FALSE(pane->IsSearching());
    return finished.takeFirst().at(0).toBool();
}

} // namespace inputtest
