/*
 * Resets the engine handles of one page rendering in turn and zeroes the bitmap's offset.
 */
#include "print/PrintRenderTask.h"

void CPrintRenderTask::ReleaseAll()
{
    renderer.reset();
    renderContext.reset();
    outputDevice.reset();
    annotList.reset();
    bitmapDevice.reset();
    bitmap.reset();
    matrix.reset();
    bitmapLeft = 0;
    bitmapTop = 0;
}
