#pragma once
// Makers of a page's text page and annotation list, registered by the code that implements them
// (kept apart so that the core builds without them). Null makers give null objects.

class MuPage;
class IPdfEngineTextPage;
class IPdfEngineAnnotList;

struct MuPageExtensions {
    IPdfEngineTextPage* (*newTextPage)(MuPage& page) = nullptr;
    IPdfEngineAnnotList* (*newAnnotList)(MuPage& page) = nullptr;
};

// Installs the makers. PDF_LoadSDK installs the text page and annotation list makers itself.
void MuSetPageExtensions(const MuPageExtensions& ext);
MuPageExtensions MuGetPageExtensions();
