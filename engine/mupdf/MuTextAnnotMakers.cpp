/*
 * Hooks the text page and annotation list makers into the page extensions.
 */
#include "engine/mupdf/MuTextAnnotMakers.h"

#include "engine/mupdf/MuAnnotList.h"
#include "engine/mupdf/MuPageExtensions.h"
#include "engine/mupdf/MuTextPage.h"

void MuInstallTextAndAnnotMakers()
{
    // Starts from the current set, so its other members go back unchanged.
    MuPageExtensions ext = MuGetPageExtensions();
    ext.newTextPage = &MuNewTextPage;
    ext.newAnnotList = &MuNewAnnotList;
    MuSetPageExtensions(ext);
}
