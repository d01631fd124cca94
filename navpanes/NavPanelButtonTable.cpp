/*
 * Holds the fixed table of the navigation strip's buttons and the search that turns a command id
 * back into its row.
 */
#include "navpanes/NavPanelButtonTable.h"

#include "resources/ResourceIds.h"

// The attachments and search rows use their title id for the tooltip as well, so changing that
// text changes both.
const NavPanelButtonRow NavPanelButtonTable[6] = {
    {ID_NAV_THUMBNAILS, IDS_NAV_THUMBNAILS, IDS_NAV_THUMBNAILS_TIP, "Navagation\\Thumbnails.pdf"},
    {ID_NAV_BOOKMARKS, IDS_NAV_BOOKMARK, IDS_NAV_BOOKMARK_TIP, "Navagation\\Outline.pdf"},
    {ID_NAV_COMMENTS, IDS_NAV_COMMENTS, IDS_NAV_COMMENTS_TIP, "Navagation\\AnnotList.pdf"},
    {ID_NAV_ATTACHMENTS, IDS_NAV_ATTACHMENT, IDS_NAV_ATTACHMENT, "Navagation\\Attachment.pdf"},
    {ID_NAV_SEARCH, IDS_NAV_SEARCH, IDS_NAV_SEARCH, "Navagation\\Search.pdf"},
    {ID_NAV_LAYERS, IDS_NAV_LAYER, IDS_NAV_LAYER_TIP, "Navagation\\Layer.pdf"},
};

int NavPanelRowOf(UINT command)
{
    for (int i = 0; i < 6; ++i)
        if (NavPanelButtonTable[i].command == command)
            return i;
    return -1;
}
