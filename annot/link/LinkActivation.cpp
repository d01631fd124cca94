/*
 * Carries out a clicked link and reports the result as a LinkOutcome. A destination inside the
 * document is tried first, then a web address, then a file to launch. Addresses and files pass a
 * policy verdict and a question to the user before anything opens, and a refusal is explained in a
 * message box.
 */
#include "annot/link/LinkActivation.h"

#include "annot/link/LinkPolicy.h"
#include "annot/link/LinkTrustDlgs.h"
#include "app/AppServices.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "engine/PdfAnnot.h"
#include "platform/ExternalOpener.h"
#include "platform/MessageBox.h"

namespace {

void SayRefused(CBrxEdtPage* page, const QString& reason)
{
    MessageBox(page ? page->GetViewWnd() : nullptr, LinkRefusalText(reason), QString(), MB_OK | MB_ICONWARNING);
}

LinkOutcome FollowWebAddress(CBrxEdtPage* page, const QByteArray& uri)
{
    // Empty and ignored addresses end silently, refused ones with the reason; Open alone leads on
    // to the question.
    const WebAddressVerdict v = JudgeWebAddress(uri);
    switch (v.kind) {
    case WebAddressVerdict::Empty:
    case WebAddressVerdict::Ignored:
        return LinkOutcome::Nothing;
    case WebAddressVerdict::Refused:
        SayRefused(page, v.reason);
        return LinkOutcome::Refused;
    case WebAddressVerdict::Open:
        break;
    }
    CBrxEdt_TrustWebSiteDlg prompt;
    prompt.m_address = v.shown;
    if (prompt.DoModal() != IDOK)
        return LinkOutcome::Declined;
    return OpenWebAddressExternally(v.url) ? LinkOutcome::Opened : LinkOutcome::Nothing;
}

LinkOutcome FollowFile(IAppServices* host, CBrxEdtPage* page, const QString& file)
{
    const LaunchVerdict v = JudgeLaunchFile(file);
    if (v.kind == LaunchVerdict::Empty)
        return LinkOutcome::Nothing;
    if (v.kind == LaunchVerdict::Refused) {
        SayRefused(page, v.reason);
        return LinkOutcome::Refused;
    }
    CBrxEdt_TrustLanchFileDlg prompt;
    prompt.m_filePath = file;
    if (prompt.DoModal() != IDOK)
        return LinkOutcome::Declined;
    // The file may have changed while the question was open: judge it again.
    const LaunchVerdict now = JudgeLaunchFile(file);
    // OpenInProgram loads the file through the host, and without a host nothing happens;
    // ShowFolder reveals the file's folder instead of opening the file.
    if (now.kind == LaunchVerdict::OpenInProgram)
        return host && host->OpenDocument(now.path) ? LinkOutcome::Opened : LinkOutcome::Nothing;
    if (now.kind == LaunchVerdict::ShowFolder)
        return RevealFileFolder(now.path) ? LinkOutcome::Opened : LinkOutcome::Nothing;
    // If the second verdict is Empty, the outcome is still Refused, but no message appears.
    if (now.kind == LaunchVerdict::Refused)
        SayRefused(page, now.reason);
    return LinkOutcome::Refused;
}

} // namespace

// The first kind of target present decides: a link with both a destination and an address goes to
// the destination, even if that turns out to lead nowhere. Page numbers start at 0, so a document
// of 10 pages accepts 0 to 9.
LinkOutcome FollowLink(IAppServices* host, CBrxEdtPage* page, IPdfEngineAnnot* link)
{
    if (!page || !link)
        return LinkOutcome::Nothing;
    PdfDestination dest;
    if (link->GetDestination(&dest)) {
        IPDFViewSite* site = GetViewSite(page);
        // A place on a page the document does not have leads nowhere.
        if (!site || dest.page < 0 || dest.page >= site->GetPageCount())
            return LinkOutcome::Nothing;
        site->GotoPosition(dest.page, dest.kind, dest.left, dest.top, dest.zoom, 0);
        return LinkOutcome::WentToPlace;
    }
    const QByteArray uri = link->GetUri();
    if (!uri.isEmpty())
        return FollowWebAddress(page, uri);
    return FollowFile(host, page, link->GetLaunchFile());
}
