#pragma once
// The choices of the link dialog and how they reach a link annotation.

#include "platform/WinTypes.h"

#include <QByteArray>
#include <QString>

class IPdfEngineAnnot;

enum class LinkAction : int { PageView = 1, WebPage = 2, File = 3 };

struct LinkSettings {
    LinkAction action = LinkAction::PageView;
    int thickness = 1;   // 1 .. 10
    int borderStyle = 1; // kPdfBorderSolid, kPdfBorderDashed or kPdfBorderUnderline
    int highlight = 0;   // PdfAnnotHighlightMode
    COLORREF colour = 0;
    bool visible = true;   // the rectangle is drawn
    QByteArray webAddress; // UTF-8
    QString filePath;

    bool SameLook(const LinkSettings& o) const
    {
        return thickness == o.thickness && borderStyle == o.borderStyle && colour == o.colour && visible == o.visible;
    }
    bool SameAction(const LinkSettings& o) const
    {
        return action == o.action && (action != LinkAction::WebPage || webAddress == o.webAddress) &&
               (action != LinkAction::File || filePath == o.filePath);
    }
};

// What an existing link shows and does, as the dialog presents it.
LinkSettings ReadLinkSettings(const IPdfEngineAnnot* link);

// Writes the choices into the link: everything when `before` is null (a new link), else only what
// differs from `before`. A page-view action is not written here: the destination prompt sets it.
// True when the link changed.
bool ApplyLinkSettings(IPdfEngineAnnot* link, const LinkSettings* before, const LinkSettings& after);
