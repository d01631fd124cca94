#pragma once
// The PDF engine: start-up, shut-down and every public interface.

#include "engine/EngineCallbacks.h"
#include "engine/EngineLog.h"
#include "engine/EngineTypes.h"
#include "engine/PdfBitmap.h"
#include "engine/PdfCreator.h"
#include "engine/PdfDevices.h"
#include "engine/PdfDocument.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfOutline.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageOrganizer.h"
#include "engine/PdfPermissions.h"
#include "engine/PdfRender.h"
#include "engine/PdfSigner.h"

// Starts the engine. Call once before any other engine call; later calls only count. 1 on success.
int PDF_LoadSDK();
// Stops the engine after every engine object is released; pairs with PDF_LoadSDK.
void PDF_UnLoadSDK();
// Nonzero while the engine is loaded.
int PDF_IsSDKLoaded();
// The program is ending: every page view's workers stop what they draw and start nothing more,
// all at once, so that the views, as they go one after another, wait only for steps already
// stopping together; documents closed from then on leave their freed memory to the process's end.
void PDF_StopRendering();
// Whether every page view alive was stopped that way (false when no view is alive).
bool PDF_RenderingStopped();
