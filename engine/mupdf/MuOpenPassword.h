#pragma once
// Passwords that open a file. The library refuses the empty password of a file whose owner
// password is the empty one but whose open password is not, as a reader that asks for the open
// password would; yet whoever opens such a file holds its owner's rights, and other readers open
// it without asking.

#include "engine/mupdf/MuPdf.h"

namespace mu {

// pdf_authenticate_password, also accepting the empty password as the owner's where the owner
// password is empty. Returns the library's bits: 0 refused, 1 no password needed, 2 the open
// password, 4 the owner password. May throw as the library does.
int AuthenticatePassword(fz_context* ctx, pdf_document* doc, const char* utf8);

} // namespace mu
