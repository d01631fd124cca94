#pragma once
// Pieces the page-design dialogs share: the scan for existing marks with its update-or-add
// prompt, the font and size lists, the page-range popup, the page navigator.

#include "platform/WinTypes.h"

#include <QString>

#include <functional>

class CBrxEdtComboBox;
class CBrxEdt_Slider;
class CSelectPagePane;
class CWnd;
class IPdfEnginePageDesigner;

namespace pagedesign {

// Looks for marks of the kind, the settings of the first found loaded into the designer; in add
// mode (*update 0) asks whether to update them (kindText names the kind in the prompt). *update
// becomes 1 for "Update Existing". True when marks were found.
bool ScanForMarks(IPdfEnginePageDesigner* designer, int kind, UINT kindText, int* update);

// The installed faces, the default face of the user's language selected.
void FillFontList(CBrxEdtComboBox* list);
QString SelectedFace(const CBrxEdtComboBox* list);
// Selects the face when listed; false when it is not.
bool SelectFace(CBrxEdtComboBox* list, const QString& face);
// 8 .. 72 points, 16 selected.
void FillSizeList(CBrxEdtComboBox* list);
// The size shown: the selected item's, or a size typed into a list made typable.
int SelectedSize(const CBrxEdtComboBox* list);
void SelectSize(CBrxEdtComboBox* list, int size);
// Lets the size list take a typed size too: an edit over its text (its arrow still opens the
// list). A typed number of 0 or less (or no number) becomes 8 and is written back; `typed` gets
// each typed size.
void MakeSizeTypable(CBrxEdtComboBox* list, std::function<void(int size)> typed);

// Runs the page-range popup under `button` for the kind's range; true when the range changed. An
// open start is offered as currentPage (0-based) when that is 0 or more.
bool EditPageRange(CWnd* owner, CWnd* button, IPdfEnginePageDesigner* designer, int kind, int currentPage = -1);

// The page navigator of a dialog, centred over the placeholder control; it sends
// ID_SELECTPAGE_CHANGED to the dialog.
CSelectPagePane* CreateNavigator(CWnd* dialog, int placeholderId, int pageCount, int currentPage);

// The designer keeps colours as 0xRRGGBB, the dialogs and templates as COLORREF.
// A percentage shown by its list (the listed item selected, the number as the text), slider and
// step buttons (each disabled at its end of 0..max, or min..max).
struct PercentControls {
    CBrxEdtComboBox* list = nullptr;
    CBrxEdt_Slider* slider = nullptr;
    CWnd* minus = nullptr;
    CWnd* plus = nullptr;
    int min = 0, max = 100;
    // The value clamped to min..max and shown everywhere; returns it.
    int Show(int value) const;
};
// A list of percentages: "<n>%" with the number as item data.
void FillPercentList(CBrxEdtComboBox* list, const int* values, int count);

inline int ToDesignerColor(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline COLORREF FromDesignerColor(int c) { return c < 0 ? 0 : RGB((c >> 16) & 255, (c >> 8) & 255, c & 255); }

} // namespace pagedesign
