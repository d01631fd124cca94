#pragma once
// The document's prompts as the program shows them: the password, open-error, save and
// protection dialogs.

#include "document/DocPrompts.h"

#include <memory>

std::unique_ptr<IDocPrompts> CreateDialogPrompts();
