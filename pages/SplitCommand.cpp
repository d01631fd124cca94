#include "pages/SplitCommand.h"

#include "app/Language.h"
#include "document/VorelPDFDoc.h"
#include "docview/HostViewCommands.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfDocument.h"
#include "pages/SplitDlgs.h"
#include "pages/SplitEngines.h"
#include "platform/ExternalOpener.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/ProgressWnd.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

constexpr int kMaxFolderNumber = 1000;

// The document's file, or nothing for a document never saved: its path name is then only the
// name shown for it, and any folder taken from it would be the program's working directory.
QString OwnFile(CVorelPDFDoc* doc) { return doc->IsCreatedInMemory() ? QString() : doc->GetPathName(); }

} // namespace

QString MakeSplitOutputFolder(const QString& parent, const QString& name, QString* error)
{
    const QDir dir(parent);
    if (!QFileInfo(parent).isDir()) {
        if (error)
            *error = LoadLangString(IDS_FOLDER_MISSING).arg(QDir::toNativeSeparators(parent));
        return {};
    }
    for (int n = 0; n <= kMaxFolderNumber; ++n) {
        const QString candidate = dir.filePath(n ? name + QString::number(n) : name);
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue;
        if (!dir.mkdir(QFileInfo(candidate).fileName())) {
            if (error)
                *error = LoadLangString(IDS_FOLDER_NOT_CREATED).arg(QDir::toNativeSeparators(candidate));
            return {};
        }
        return candidate + QLatin1Char('/');
    }
    if (error)
        *error = LoadLangString(IDS_SPLIT_NO_FOLDER).replace(QStringLiteral("%1"), QDir::toNativeSeparators(parent));
    return {};
}

void SplitDocumentAs(CVorelPDFDoc* doc, const CSplitPDFDlg& choices, CWnd* owner)
{
    IPdfEngineDocument* engine = doc ? doc->GetEngineDocument() : nullptr;
    if (!engine)
        return;
    const CSplitOutputDlg& out = choices.m_dlgOutput;
    const QString path = OwnFile(doc);
    // An untitled document is named after its window and has no folder of its own.
    const QString name = SafePartTitle(path.isEmpty() ? doc->GetTitle() : QFileInfo(path).completeBaseName(), 1);
    const bool sameFolder = out.m_bSameFolder && !path.isEmpty();
    QString parent = sameFolder ? QFileInfo(path).absolutePath() : out.m_strTargetFolder;
    // A folder typed without its place lies beside the document, never in the working directory.
    if (!parent.isEmpty() && QDir::isRelativePath(parent))
        parent = path.isEmpty() ? QString() : QDir(QFileInfo(path).absolutePath()).filePath(parent);
    auto tell = [owner](const QString& why) {
        MessageBox(owner, LoadLangString(IDS_SPLIT_FAILED).replace(QStringLiteral("%1"), why), QString(),
                   MB_OK | MB_ICONWARNING);
    };
    if (parent.isEmpty()) {
        MessageBox(owner, LoadLangString(IDS_SELECT_TARGET_FOLDER), QString(), MB_OK);
        return;
    }
    QString error;
    const QString folder = MakeSplitOutputFolder(parent, name, &error);
    if (folder.isEmpty()) {
        tell(error);
        return;
    }

    const QString text = LoadLangString(IDS_SPLITTING_FILES);
    auto progress = std::make_unique<CBrxEdtProgressWnd>(owner, text, FALSE, TRUE, TRUE);
    progress->SetText(text);
    progress->GoModal(QStringLiteral("Progress"), nullptr);
    CBrxEdtProgressWnd* p = progress.get();
    SplitProgress report;
    report.setRange = [p](int lower, int upper) { p->SetRange(lower, upper, 1); };
    report.setPos = [p](int pos) {
        p->SetPos(pos);
        p->PeekAndPump(TRUE);
    };
    report.cancelled = [p] {
        p->PeekAndPump(TRUE);
        return p->IsCancelled() != 0;
    };

    SplitNaming naming;
    naming.folder = folder;
    naming.useLabel = out.m_bUseLabel != 0;
    naming.labelBefore = out.m_nLabelMode == 1;
    naming.label = out.m_strLabel;
    naming.separator = out.m_bUseSeparator ? out.m_strSeparator : QString();
    naming.baseName = name;
    naming.overwrite = out.m_bOverwrite != 0;
    SplitOutcome outcome;
    // The parts are written from every page on the window thread, under the progress window: the
    // views' recordings give the document back for the run rather than keep it waiting.
    const RecordingsCalledOff calledOff(engine);
    switch (choices.m_nSplitMode) {
    case 0:
        outcome = SplitByPageCount(engine, choices.m_nMaxPages, naming, report);
        break;
    case 1:
        outcome = SplitByFileSize(engine, choices.m_nMaxMB, naming, report);
        break;
    default:
        outcome = SplitByTopBookmarks(engine, naming, report);
        break;
    }
    progress.reset();

    if (outcome.parts.isEmpty())
        QDir().rmdir(folder); // made for this run and still empty
    else
        OpenFolderExternally(QDir(folder).absolutePath());
    if (!outcome.error.isEmpty())
        tell(outcome.error);
}

void SplitDocument(CVorelPDFDoc* doc, CWnd* owner)
{
    if (!doc || !doc->GetEngineDocument() || doc->GetPageCount() <= 0)
        return;
    // Parts are copies of pages: the same right as extracting them.
    if (!CheckDocPermission(doc, DocPermission::ModifyAnnotate, owner))
        return;
    doc->CheckAllPages();
    CSplitPDFDlg dialog;
    if (OwnFile(doc).isEmpty()) {
        dialog.m_dlgOutput.m_bSameFolderAvailable = 0;
        dialog.m_dlgOutput.m_bSameFolder = 0;
    }
    if (dialog.DoModal() != IDOK)
        return;
    // An untitled document needs a target folder: ask for it when none was chosen.
    if (!dialog.m_dlgOutput.m_bSameFolder || OwnFile(doc).isEmpty()) {
        const QString chosen = dialog.m_dlgOutput.m_strTargetFolder;
        if (chosen.isEmpty() || (QDir::isRelativePath(chosen) && OwnFile(doc).isEmpty())) {
            dialog.m_dlgOutput.m_nSplitMode = dialog.m_nSplitMode;
            if (dialog.m_dlgOutput.DoModal() != IDOK || dialog.m_dlgOutput.m_strTargetFolder.isEmpty())
                return;
        }
    }
    SplitDocumentAs(doc, dialog, owner);
}

void InstallSplitCommand(CVorelPDFView& view)
{
    CVorelPDFView* v = &view;
    v->AddCommand(
        ID_PAGES_SPLIT, [v] { SplitDocument(v->GetDocument(), v); },
        [v](CCmdUI* ui) {
            CVorelPDFDoc* doc = v->GetDocument();
            ui->Enable(doc && doc->GetEngineDocument() && doc->GetPageCount() > 0);
        });
}
