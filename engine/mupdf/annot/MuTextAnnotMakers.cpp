/*
 * Fills the text page and annotation list makers in the page extensions, leaving the other
 * extensions as set.
 */
#include "engine/mupdf/annot/MuTextAnnotMakers.h"

#include "engine/mupdf/MuPageExtensions.h"
#include "engine/mupdf/annot/MuAnnotList.h"
#include "engine/mupdf/search/MuTextPage.h"

void MuInstallTextAndAnnotMakers()
{
    MuPageExtensions ext = MuGetPageExtensions();
    ext.newTextPage = &MuNewTextPage;
    ext.newAnnotList = &MuNewAnnotList;
    MuSetPageExtensions(ext);
}
