#pragma once
// Whether a page's content, as readers concatenate its streams, ends inside a token: in a string,
// a hex string, an array or a dictionary left open, or in an inline image's data without its end.
// Whatever a writer appends to such a page is read as part of that token and never drawn.

#include <QByteArray>

bool ContentEndsInsideToken(const QByteArray& content);
