#pragma once
// The engine objects that one page rendering for print or preview holds, released together and
// exactly once.

#include "document/EngineHandles.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfBitmap.h"
#include "engine/PdfDevices.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfRender.h"

#include <memory>

struct CPrintRenderTask {
    CPrintRenderTask() = default;
    ~CPrintRenderTask() { ReleaseAll(); }
    CPrintRenderTask(const CPrintRenderTask&) = delete;
    CPrintRenderTask& operator=(const CPrintRenderTask&) = delete;

    EngineRef<IPdfEngineWindowsDevice> outputDevice;
    EngineRef<IPdfEngineRenderContext> renderContext;
    // The recorded page drawing that is rasterised step by step (band by band).
    std::shared_ptr<PdfDisplayList> renderer;
    EngineRef<IPdfEngineAnnotList> annotList;
    EngineRef<IPdfEngineRasterDevice> bitmapDevice;
    EngineRef<IPdfEngineBitmap> bitmap;
    IPdfEnginePage* page = nullptr; // not owned
    int pageValue = 0;
    int bitmapLeft = 0;
    int bitmapTop = 0;
    EngineRef<IPdfEngineMatrix> matrix;

    // Releases the renderer, render context, output device, annotation list, bitmap device, bitmap
    // and matrix in that order; a second call releases nothing. The page and its value stay.
    void ReleaseAll();
};
