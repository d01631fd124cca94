#pragma once
// How a print that went through ends for the user, from the print dialog or the quick print alike.

#include <QString>

// When the job printed (result 1) but drew some pages only in part (`warning` names them): keeps
// that as the last print's outcome and tells the user in a message box. Nothing otherwise.
void TellPagesDrawnInPart(int result, const QString& warning);
