#include "navpanes/NavPanelButtonTable.h"

#include "navpanes/NavCommandIds.h"
#include "navpanes/NavPaneTextIds.h"

const NavPanelButtonRow NavPanelButtonTable[6] = {
    {navcmd::kThumbnails, navtext::kThumbnails, navtext::kThumbnailsTip, "Navagation\\Thumbnails.pdf"},
    {navcmd::kBookmarks, navtext::kBookmark, navtext::kBookmarkTip, "Navagation\\Outline.pdf"},
    {navcmd::kComments, navtext::kComments, navtext::kCommentsTip, "Navagation\\AnnotList.pdf"},
    {navcmd::kAttachments, navtext::kAttachment, navtext::kAttachment, "Navagation\\Attachment.pdf"},
    {navcmd::kSearch, navtext::kSearch, navtext::kSearch, "Navagation\\Search.pdf"},
    {navcmd::kLayers, navtext::kLayer, navtext::kLayerTip, "Navagation\\Layer.pdf"},
};

int NavPanelRowOf(UINT command)
{
    for (int i = 0; i < 6; ++i)
        if (NavPanelButtonTable[i].command == command)
            return i;
    return -1;
}
