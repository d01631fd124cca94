#pragma once
// The loopback servers a script started with "serve", shared by the steps that look at them.
#include "tests/servers/CloudTestServer.h"

namespace drive {

// The cloud service started by "serve cloud"; null before.
testservers::CloudTestServer* ServedCloud();
// A valid one-page PDF showing the text (ASCII without parentheses).
std::string OnePagePdf(const std::string& text);
// Every request the served peers received, in order.
std::vector<testservers::RecordedRequest> ServedRequests();

} // namespace drive
