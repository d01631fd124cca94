#pragma once
// Handing a design from one document's page designer to another's, so that the same design can
// be stamped on the pages of other files.

class IPdfEnginePageDesigner;

// Gives `to` the design of one kind that `from` holds (with the settings every kind shares).
// 1 on success.
int PDSDK_CopyPageDesign(const IPdfEnginePageDesigner* from, IPdfEnginePageDesigner* to, int kind);
