#pragma once
// The loopback servers a script started with "serve", shared by the steps that look at them.
#include "tests/servers/ServedPeers.h"

namespace drive {

// A valid one-page PDF showing the text (ASCII without parentheses).
std::string OnePagePdf(const std::string& text);
// Every request the served peers received, in order.
std::vector<testservers::RecordedRequest> ServedRequests();

} // namespace drive
