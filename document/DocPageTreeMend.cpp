// A long page tree mended after the open: the pages it left out leave every view, pane and the
// organiser as deleted pages do, and the user is told once.
#include "document/VorelPDFDoc.h"

#include "document/DocNotify.h"
#include "engine/PdfDocument.h"

#include <QMetaObject>

namespace {

// Told as deleted pages, or for pages kept out of order as pages replaced.
void FollowLeftOutPages(IDocServices* doc, const PdfPageTreeMend& mend)
{
    if (mend.renumbered) {
        docnotify::BeforeReplacePages(doc, 0, nullptr, {});
        docnotify::AfterReplacePages(doc, 0, nullptr, {});
    } else {
        // Last run first, so that each run's indices are still those of the pages before it.
        const std::vector<int>& removed = mend.removed;
        for (size_t end = removed.size(); end > 0;) {
            size_t start = end - 1;
            while (start > 0 && removed[start - 1] == removed[start] - 1)
                --start;
            const int first = removed[start], count = int(end - start);
            docnotify::BeforeDeletePages(doc, first, count);
            docnotify::AfterDeletePages(doc, first, count);
            end = start;
        }
    }
}

} // namespace

void CVorelPDFDoc::WatchPageTreeMends()
{
    m_mendsFollowed = 0;
    m_mendReceiver = std::make_unique<QObject>();
    QObject* receiver = m_mendReceiver.get();
    // Called on the thread that read the page, with the document held: only posted from there.
    m_engine->SetPageTreeMendNotice([this, receiver] {
        QMetaObject::invokeMethod(
            receiver, [this] { FollowPageTreeMend(); }, Qt::QueuedConnection);
    });
}

void CVorelPDFDoc::FollowPageTreeMend()
{
    if (!m_engine)
        return;
    const PdfPageTreeMend mend = m_engine->GetPageTreeMend();
    if (mend.afterLoad == m_mendsFollowed)
        return; // followed already (a command checked the pages and followed it at once)
    m_mendsFollowed = mend.afterLoad;
    if (mend.afterLoad == 0)
        return; // the file was read again since: its count is the load's
    {
        // The views read the pages again as after any change to them (the pages they knew keep
        // their places in the directory; those they did not are read under the lock).
        const RecordingsCalledOff off(m_engine.get());
        FollowLeftOutPages(this, mend);
    }
    const int lost = mend.renumbered ? mend.countBefore - m_engine->GetPageCount() : int(mend.removed.size());
    if (lost > 0 && m_prompts)
        m_prompts->ShowPagesUnreadable(m_pathName, lost);
}

void CVorelPDFDoc::CheckAllPages()
{
    if (!m_engine)
        return;
    {
        RecordingsCalledOff off(m_engine.get());
        m_engine->CheckPages();
    }
    FollowPageTreeMend();
}
