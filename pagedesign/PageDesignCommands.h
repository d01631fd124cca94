#pragma once
// The page-design commands of the host view: add, update and remove a background, watermark,
// header and footer or Bates numbers, one flow for every kind. Stamping runs page by page under a
// progress window that can be cancelled; the pages changed form one undo step, and the document
// is marked modified only when a page changed.

#include "platform/WinTypes.h"

#include <QString>

#include <vector>

class CVorelPDFView;
class IPdfEnginePageDesigner;

namespace pagedesigncmd {

struct DesignCommand {
    UINT add, update, remove;
    int kind;
    UINT addingText; // progress title while stamping
    UINT button;     // the tool-pane button that opens the kind's menu
};
const std::vector<DesignCommand>& Commands();

// The pages a kind's range takes, in visiting order: start and end 0-based (-1 open), odd and
// even for 1-based page numbers; both or neither flag take every page of the range.
std::vector<int> PagesOfRange(int pageCount, int start, int end, int odd, int even);

// The batch tool's change of the document that owns `designer` while the editor has it open: the
// kind added (action 0), updated (1) or removed (2) on the pages of its range as one undo step,
// and, with an output path, the document as it is then written there. Empty on success, else
// the reason for the user.
QString ApplyToOwnDocument(IPdfEnginePageDesigner* designer, int kind, int action, const QString& outputPath);

} // namespace pagedesigncmd

// Adds the commands to a document window (a view extension).
void InstallPageDesignCommands(CVorelPDFView& view);
