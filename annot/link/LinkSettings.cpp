/*
 * Translates between a link annotation and the dialog's settings. Reading reduces the annotation
 * to values the dialog can offer; writing compares the settings from before and after in three
 * groups, look, highlight and action, and touches only groups that differ. Values the dialog
 * cannot express therefore survive as long as their group is unchanged.
 */
#include "annot/link/LinkSettings.h"

#include "engine/PdfAnnot.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

LinkSettings ReadLinkSettings(const IPdfEngineAnnot* link)
{
    LinkSettings s;
    if (!link)
        return s;
    std::uint32_t colour = 0;
    const bool hasColour = link->GetColor(&colour) != 0;
    const float width = link->GetBorderWidth();
    s.visible = hasColour && width > 0 && link->GetOpacity() > 0;
    s.colour = hasColour ? COLORREF(colour) : 0;
    // Widths outside the dialog's list show as the nearest one it offers.
    s.thickness = std::isfinite(width) ? std::clamp(RoundToInt(width), 1, 10) : 1;
    const int style = link->GetBorderStyle();
    s.borderStyle = style == kPdfBorderDashed || style == kPdfBorderUnderline ? style : kPdfBorderSolid;
    s.highlight = link->GetHighlightMode();
    PdfDestination dest;
    s.webAddress = link->GetUri();
    s.filePath = link->GetLaunchFile();
    // A destination takes precedence over a web address, and that over a file. With none of them
    // the default, a page view, stays.
    if (link->GetDestination(&dest))
        s.action = LinkAction::PageView;
    else if (!s.webAddress.isEmpty())
        s.action = LinkAction::WebPage;
    else if (!s.filePath.isEmpty())
        s.action = LinkAction::File;
    return s;
}

bool ApplyLinkSettings(IPdfEngineAnnot* link, const LinkSettings* before, const LinkSettings& after)
{
    if (!link)
        return false;
    bool changed = false;
    if (!before || !before->SameLook(after)) {
        // Hiding a link zeroes just its width, so showing it again must write all four values.
        if (after.visible) {
            link->SetBorderWidth(float(after.thickness));
            link->SetBorderStyle(after.borderStyle);
            link->SetColor(after.colour);
            link->SetOpacity(1.0f);
        } else {
            // Without a visible rectangle the link keeps its colour and style but draws no border.
            link->SetBorderWidth(0);
        }
        changed = true;
    }
    if (!before || before->highlight != after.highlight) {
        link->SetHighlightMode(after.highlight);
        changed = true;
    }
    if (!before || !before->SameAction(after)) {
        if (after.action == LinkAction::WebPage)
            changed |= link->SetUriAction(after.webAddress) != 0;
        else if (after.action == LinkAction::File)
            changed |= link->SetLaunchAction(after.filePath) != 0;
    }
    // Runs once, after all properties are in place.
    if (changed)
        link->UpdateAppearance();
    return changed;
}
