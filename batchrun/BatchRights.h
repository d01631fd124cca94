#pragma once
// The owner's rights over a batch file, asked as the single commands ask them: a file whose owner
// refuses the road's right ends failed with the reason, unless its password in the list is the
// permission password.

#include "batchrun/BatchRun.h"
#include "engine/PdfPermissions.h"

// False when the file opens with its listed password and its owner does not give `right`; a file
// that does not open is left to the road, which reports why.
bool BatchFileGrants(const BatchFile& file, PdfRight right);
