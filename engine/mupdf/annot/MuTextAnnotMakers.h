#pragma once
// Registers the text page and annotation list makers with the engine's pages. Call once after
// PDF_LoadSDK (program start-up, test mains); later calls change nothing.

void MuInstallTextAndAnnotMakers();
