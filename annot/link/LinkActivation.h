#pragma once
// Following a link that was clicked: a place in the document at once; a web address or a file
// only when the link policy allows it and the user confirms.

class IAppServices;
class IPdfEngineAnnot;
class CBrxEdtPage;

// What following a link did, for the caller and for tests.
enum class LinkOutcome { Nothing, WentToPlace, Opened, Declined, Refused };

LinkOutcome FollowLink(IAppServices* host, CBrxEdtPage* page, IPdfEngineAnnot* link);
