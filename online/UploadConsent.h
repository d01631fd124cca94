#pragma once
// The question asked before a document first leaves this computer for an online service.

#include <QString>

class CWnd;

namespace online {

// Says which file goes where and asks whether to send it; TRUE when the user agrees, or agreed
// before and asked not to be asked again (kept in the settings, section "Online").
bool ConfirmUpload(CWnd* parent, const QString& documentPath);

} // namespace online
