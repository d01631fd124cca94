#include "navpanes/NavPanelButtonTable.h"

#include "navpanes/NavCommandIds.h"
#include "navpanes/NavPaneTextIds.h"

const NavPanelButtonRow NavPanelButtonTable[6] = {
    {navcmd::kThumbnails, navtext::kThumbnails, 33094, "Navagation\\Thumbnails.pdf"},
    {navcmd::kBookmarks, navtext::kBookmark, 33095, "Navagation\\Outline.pdf"},
    {navcmd::kComments, navtext::kComments, 33097, "Navagation\\AnnotList.pdf"},
    {navcmd::kAttachments, navtext::kAttachment, 33101, "Navagation\\Attachment.pdf"},
    {navcmd::kSearch, navtext::kSearch, 33102, "Navagation\\Search.pdf"},
    {navcmd::kLayers, navtext::kLayer, 33098, "Navagation\\Layer.pdf"},
};

int NavPanelRowOf(UINT command)
{
    for (int i = 0; i < 6; ++i)
        if (NavPanelButtonTable[i].command == command)
            return i;
    return -1;
}
