/*
 * Runs the print dialog. Controls write their choices into the shared options, and those that
 * change the sheet's look end in RefreshPreview, which measures the sheet for the chosen printer,
 * rebuilds the page list, counts the sheets and shows one. OnOK validates, measures and rebuilds
 * the list once more, then gives a sink to the progress dialog, so print and preview come from the
 * same list building. Printer, handling and range changes affect each other's controls, so the
 * order inside their handlers matters. RefreshPreview does nothing until OnInitDialog has filled
 * the printer list and set m_bReady.
 */
#include "print/PrintDlg.h"

#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "docview/ViewHost.h"
#include "engine/PdfDocument.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "platform/ScrollBarCodes.h"
#include "print/PageRange.h"
#include "print/PaperSizes.h"
#include "print/PrintDocSource.h"
#include "print/PrintNumEdit.h"
#include "print/PrintOutcome.h"
#include "print/PrintPanels.h"
#include "print/PrintPreviewCtrl.h"
#include "print/PrintProgressDlg.h"
#include "print/PrintSizePanel.h"
#include "print/PrintTexts.h"
#include "print/PrinterManager.h"
#include "print/PrinterPropertiesDlg.h"
#include "resources/ResourceIds.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SelectPagePane.h"
#include "ui/controls/SkinIcons.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The one limit behind the copies field, ReadCopies and the message about a wrong number.
constexpr int kMaxCopies = 10000;
// the navigator's report

} // namespace

CPrintDlg::CPrintDlg(CPrintOptions* options, CPrintDocSource* source, CPrinterManager* printers, IViewHost* host,
                     CWnd* parent)
    : CSkinnedDialogFrame(IDD_PRINT, parent), m_printers(printers)
{
    Init(options, source, host);
}

CPrintDlg::~CPrintDlg()
{
    // Stopped here, before the base classes destroy the child widgets, the preview among them. The
    // pointer is null when the control was never created.
    if (m_preview)
        m_preview->Stop();
}

CWnd* CPrintDlg::CreateControl(const DialogControlTemplate& item)
{
    // Two template controls are replaced by classes of this dialog, and the rest go to the base
    // class. OnInitDialog uses m_copies without a null check, so the template has to keep its
    // copies field.
    if (item.id == IDC_PRINT_PREVIEW) {
        m_preview = new CPrintPreviewCtrl(this);
        connect(m_preview, &CPrintPreviewCtrl::TileHovered, this, [this](QPoint tile) {
            m_pOptions->m_nHoverTileColumn = tile.x();
            m_pOptions->m_nHoverTileRow = tile.y();
        });
        // A tile chosen on the poster is the sheet the navigator shows; a double-click zooms to it and back.
        connect(m_preview, &CPrintPreviewCtrl::TileClicked, this, [this](QPoint tile) { GoToPosterTile(tile); });
        connect(m_preview, &CPrintPreviewCtrl::DoubleClicked, this, [this](QPoint tile) {
            // A point outside the tiles has a negative x. In the whole-poster view such a
            // double-click is ignored; in the zoomed view it zooms out and stays on the same
            // sheet. The flag is flipped before the sheet is shown, because ShowPreviewSheet reads
            // it to choose between the two views.
            if (m_pOptions->m_nLayout != kLayoutPoster || (!m_posterZoomed && tile.x() < 0))
                return;
            m_posterZoomed = !m_posterZoomed;
            if (tile.x() >= 0)
                GoToPosterTile(tile);
            else
                ShowPreviewSheet(m_pOptions->m_nPreviewSheet);
        });
        return m_preview;
    }
    if (item.id == IDC_PRINT_COPIES)
        return m_copies = new CPrintNumEdit(this);
    return CSkinnedDialogFrame::CreateControl(item);
}

// Pictures from the skin folder; a button whose picture is missing keeps its place and its command.
void CPrintDlg::LoadButtonIcons()
{
    const struct {
        int id;
        const char* icon;
        int size;
    } buttons[] = {{IDC_PRINT_PROPERTIES, "MainToolPane/File/Print.pdf", 24},
                   {IDC_PRINT_COPIES_UP, "up_trangle.pdf", 12},
                   {IDC_PRINT_COPIES_DOWN, "down_trangle.pdf", 12}};
    for (const auto& b : buttons)
        if (auto* button = GetDlgItemAs<CBrxEdtIconButton>(b.id))
            button->LoadIcon(SkinPath(QString::fromLatin1(b.icon)), b.size, b.size);
    // The picture alone says little: the button's name stays as its tip.
    if (CWnd* properties = GetDlgItem(IDC_PRINT_PROPERTIES))
        properties->setToolTip(properties->GetWindowText());
}

CBrxEdtComboBox* CPrintDlg::Combo(int id) const { return GetDlgItemAs<CBrxEdtComboBox>(id); }

// The option check boxes are skinned; the page handling choices are plain radio buttons.
bool CPrintDlg::Checked(int id) const
{
    // An id that is no skinned check box must be a CButton in the template: the second lookup is
    // used without a null check, here and in SetChecked.
    if (auto* box = GetDlgItemAs<CBrxEdtCheckBox>(id))
        return box->GetCheck() != 0;
    return GetDlgItemAs<CButton>(id)->GetCheck() != 0;
}

void CPrintDlg::SetChecked(int id, bool on)
{
    if (auto* box = GetDlgItemAs<CBrxEdtCheckBox>(id))
        box->SetCheck(on ? 1 : 0);
    else
        GetDlgItemAs<CButton>(id)->SetCheck(on ? 1 : 0);
}

// The combos carry their option values as item data, so callers never depend on the order of the
// entries. The fallback is returned when nothing is selected: the paper combo then reads as 9, the
// orientation combo as 1.
int CPrintDlg::ComboData(int id, int fallback) const
{
    CBrxEdtComboBox* combo = Combo(id);
    CBrxEdtComboItem* item = combo->GetSelectedItem();
    return item ? combo->GetItemData(item) : fallback;
}

// Selects the first entry with this data. Without a match the selection is cleared rather than
// left on the old entry, and callers test GetCurSel() < 0 to choose a substitute, as the paper and
// range combos do.
void CPrintDlg::SelectComboData(int id, int itemData)
{
    CBrxEdtComboBox* combo = Combo(id);
    for (int i = 0; i < combo->GetCount(); ++i)
        if (combo->GetItemData(combo->GetItem(i)) == itemData) {
            combo->SetCurSel(i);
            return;
        }
    combo->SetCurSel(-1);
}

BOOL CPrintDlg::OnInitDialog()
{
    CSkinnedDialogFrame::OnInitDialog();
    // The drawn caption bar takes the top of the dialog: the template's controls move below it.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->move(child->pos() + QPoint(0, kCaptionHeight));
    // The dialog and its minimum height grow by as much as the controls moved down, so the bottom
    // row is not cut off.
    resize(width(), height() + kCaptionHeight);
    setMinimumHeight(minimumHeight() + kCaptionHeight);
    if (!m_strCaption.isEmpty())
        SetWindowText(m_strCaption);
    // The document's file name, or "Printer" without one.
    SetCaption(m_strCaption.isEmpty() ? LoadLangString("VorelPDF", IDS_PRINT_TITLE) : m_strCaption);
    CPrintOptions& o = *m_pOptions;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        o.m_nScreenDpiX = int(screen->logicalDotsPerInchX());
        o.m_nScreenDpiY = int(screen->logicalDotsPerInchY());
    }
    // Must come before FillLists, which writes the page count into the range text.
    o.m_nPageCount = m_pSource ? m_pSource->GetPageCount() : 0;
    FillLists();

    LoadButtonIcons();
    // The skinned check boxes fill behind their labels: with the dialog's own colour.
    for (int id : {IDC_PRINT_COLLATE, IDC_PRINT_GRAYSCALE, IDC_PRINT_AS_IMAGE, IDC_PRINT_REVERSE, IDC_PRINT_BOTH_SIDED,
                   IDC_PRINT_AUTO_ROTATE, IDC_PRINT_AUTO_CENTER})
        if (auto* box = GetDlgItemAs<CBrxEdtCheckBox>(id))
            box->m_crBack = FromQColor(Background());
    // An option outside the limits is brought inside them first: 0 shows as 1, 20000 as 10000.
    m_copies->SetIntRange(1, kMaxCopies, std::clamp(o.m_nCopies, 1, kMaxCopies));
    OnCommand(IDC_PRINT_COPIES_UP, [this] { m_copies->OnVScroll(SB_LINEUP); });
    OnCommand(IDC_PRINT_COPIES_DOWN, [this] { m_copies->OnVScroll(SB_LINEDOWN); });
    OnControlNotify(IDC_PRINT_COPIES, EN_CHANGE, [this] {
        int copies = 0;
        // While the field is empty or out of range, the option keeps the last number that could be
        // read.
        if (ReadCopies(&copies))
            m_pOptions->m_nCopies = copies;
    });
    OnCommand(IDC_PRINT_COLLATE, [this] { m_pOptions->m_bCollate = Checked(IDC_PRINT_COLLATE); });
    OnCommand(IDC_PRINT_GRAYSCALE, [this] {
        m_pOptions->m_bGrayscale = Checked(IDC_PRINT_GRAYSCALE);
        RefreshPreview();
    });
    OnCommand(IDC_PRINT_AS_IMAGE, [this] { m_pOptions->m_bPrintAsImage = Checked(IDC_PRINT_AS_IMAGE); });
    OnCommand(IDC_PRINT_REVERSE, [this] {
        m_pOptions->m_bReverse = Checked(IDC_PRINT_REVERSE);
        RefreshPreview();
    });
    OnCommand(IDC_PRINT_BOTH_SIDED, [this] { GetDlgItem(IDC_PRINT_FLIP)->setEnabled(Checked(IDC_PRINT_BOTH_SIDED)); });
    OnCommand(IDC_PRINT_AUTO_ROTATE, [this] {
        m_pOptions->m_bAutoRotate = Checked(IDC_PRINT_AUTO_ROTATE);
        RefreshPreview();
    });
    OnCommand(IDC_PRINT_AUTO_CENTER, [this] {
        m_pOptions->m_bAutoCenter = Checked(IDC_PRINT_AUTO_CENTER);
        RefreshPreview();
    });
    OnCommand(IDC_PRINT_PROPERTIES, [this] { OnPrinterProperties(); });
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM id, LPARAM) -> LRESULT {
        OnComboChanged(int(id));
        return 0;
    });
    OnControlNotify(IDC_PRINT_RANGE_EDIT, EN_CHANGE, [this] { OnRangeEditChanged(); });
    // Relies on the four handling ids being consecutive, in the order size, poster, multiple,
    // booklet. The same index picks the panel in ShowPanel and the case in OnHandling.
    for (int i = 0; i < 4; ++i)
        OnCommand(IDC_PRINT_SIZE + i, [this, i] { OnHandling(i); });

    // The page navigator goes where the template keeps its place.
    if (CWnd* place = GetDlgItem(IDC_PRINT_NAVIGATOR)) {
        place->hide();
        m_navigator = new CSelectPagePane(this);
        m_navigator->Create(IDD_SELECT_PAGE_PANE, this);
        // The placeholder has already been moved below the caption bar, so its position is taken
        // as it is. The navigator is made after that move and would be shifted twice if it were
        // created earlier.
        m_navigator->move(place->pos());
        m_navigator->show();
        OnCommand(ID_SELECTPAGE_CHANGED, [this] {
            if (m_navigator)
                ShowPreviewSheet(m_navigator->GetCurrentPage());
        });
    }

    SetChecked(IDC_PRINT_COLLATE, o.m_bCollate);
    SetChecked(IDC_PRINT_GRAYSCALE, o.m_bGrayscale);
    SetChecked(IDC_PRINT_AS_IMAGE, o.m_bPrintAsImage);
    ShowLowResolutionNote();
    SetChecked(IDC_PRINT_REVERSE, o.m_bReverse);
    SetChecked(IDC_PRINT_AUTO_ROTATE, o.m_bAutoRotate);
    SetChecked(IDC_PRINT_AUTO_CENTER, o.m_bAutoCenter);

    FillPrinterList();
    // Set only once the printers are listed: the refreshes that FillLists asks for before this
    // return at once. OnPrinterChanged below brings the first real preview.
    m_bReady = Combo(IDC_PRINT_PRINTER_COMBO)->GetCount() > 0;
    // The button and panel are set directly instead of through OnHandling, which would run the
    // layout change again and overwrite the layout remembered as the user's.
    const int handling = o.m_nLayout == kLayoutPoster     ? 1
                         : o.m_nLayout == kLayoutMultiple ? 2
                         : o.m_nLayout == kLayoutBooklet  ? 3
                                                          : 0;
    SetChecked(IDC_PRINT_SIZE + handling, true);
    ShowPanel(handling);
    OnPrinterChanged();
    if (m_bPrintAtOnce)
        OnOK();
    return TRUE;
}

// A document that may print at low resolution only prints as pictures whatever the choice: the box
// shows it, and a note says why.
void CPrintDlg::ShowLowResolutionNote()
{
    const bool lowOnly = PrintsLowResolutionOnly();
    if (CWnd* note = GetDlgItem(IDC_PRINT_LOW_RESOLUTION_NOTE))
        note->setVisible(lowOnly);
    if (lowOnly) {
        SetChecked(IDC_PRINT_AS_IMAGE, true);
        GetDlgItem(IDC_PRINT_AS_IMAGE)->setEnabled(false);
    }
}

void CPrintDlg::OnComboChanged(int id)
{
    switch (id) {
    case IDC_PRINT_PRINTER_COMBO:
        OnPrinterChanged();
        break;
    case IDC_PRINT_PAPER_SIZE:
    case IDC_PRINT_ORIENTATION:
        OnPaperOrOrientationChanged();
        break;
    case IDC_PRINT_WHAT:
        m_pOptions->m_nPrintWhat = ComboData(IDC_PRINT_WHAT, 1);
        RefreshPreview();
        break;
    case IDC_PRINT_RANGE_COMBO:
        OnRangeComboChanged();
        break;
    case IDC_PRINT_ODD_EVEN:
        // The typed range stays as it is: odd/even only filters its pages.
        m_pOptions->m_nOddEven = ComboData(IDC_PRINT_ODD_EVEN, 0);
        RefreshPreview();
        break;
    // The flip combo lands here: nothing in the preview depends on it, and CurrentSettings reads
    // it when a job or the sheet's measures need it.
    default:
        break;
    }
}

void CPrintDlg::FillLists()
{
    const CPrintOptions& o = *m_pOptions;
    CBrxEdtComboBox* range = Combo(IDC_PRINT_RANGE_COMBO);
    for (int id : {IDS_RANGE_MODE_ALL, IDS_CURRENT_PAGE, IDS_RANGE_MODE_CUSTOMIZE}) {
        // The current page needs the page view that shows it.
        if (id == IDS_CURRENT_PAGE && !m_pHost)
            continue;
        range->SetItemData(range->AddString(LoadLangString(UINT(id))), id);
    }
    // The current view has no entry of its own and shows as the current page. Without a host that
    // entry is missing too, so the selection fails and falls back to all pages.
    const int rangeText = o.m_nRange == kRangeCustom ? IDS_RANGE_MODE_CUSTOMIZE
                          : (o.m_nRange == kRangeCurrentPage || o.m_nRange == kRangeCurrentView) ? IDS_CURRENT_PAGE
                                                                                                 : IDS_RANGE_MODE_ALL;
    SelectComboData(IDC_PRINT_RANGE_COMBO, rangeText);
    if (range->GetCurSel() < 0)
        SelectComboData(IDC_PRINT_RANGE_COMBO, IDS_RANGE_MODE_ALL);
    // A customized range starts as the whole document: 12 pages give "1-12". The text has to exist
    // before OnRangeComboChanged, which puts it into the edit box.
    m_rangeText = o.m_nPageCount > 0 ? QStringLiteral("1-%1").arg(o.m_nPageCount) : QString();
    OnRangeComboChanged();

    CBrxEdtComboBox* oddEven = Combo(IDC_PRINT_ODD_EVEN);
    const UINT oddEvenTexts[] = {IDS_ALL_PAGES_RANGE, IDS_ODD_PAGES_ONLY, IDS_EVEN_PAGES_ONLY};
    for (int i = 0; i < 3; ++i)
        oddEven->SetItemData(oddEven->AddString(PrintText(oddEvenTexts[i])), i);
    SelectComboData(IDC_PRINT_ODD_EVEN, std::clamp(o.m_nOddEven, 0, 2));

    CBrxEdtComboBox* what = Combo(IDC_PRINT_WHAT);
    // When the choice is not offered, the combo holds the document alone, and the read-back below
    // sets the option to 0 whatever it was before.
    const int whatCount = o.m_bOfferPrintWhat ? 4 : 1;
    const UINT whatTexts[] = {IDS_DOCUMENT, IDS_DOCUMENT_MARKUPS, IDS_DOCUMENT_STAMPS, IDS_FORM_FIELD_ONLY};
    for (int i = 0; i < whatCount; ++i)
        what->SetItemData(what->AddString(PrintText(whatTexts[i])), i);
    SelectComboData(IDC_PRINT_WHAT, o.m_bOfferPrintWhat ? o.m_nPrintWhat : 0);
    if (what->GetCurSel() < 0)
        what->SetCurSel(0);
    m_pOptions->m_nPrintWhat = ComboData(IDC_PRINT_WHAT, 0);

    CBrxEdtComboBox* paper = Combo(IDC_PRINT_PAPER_SIZE);
    for (const OfferedPaper& p : OfferedPapers())
        paper->SetItemData(paper->AddString(LoadLangString(p.textId)), p.code);
    CBrxEdtComboBox* orientation = Combo(IDC_PRINT_ORIENTATION);
    // The item data are the orientation values themselves: 1 portrait, 2 landscape. The turning
    // code switches between them with "1 ? 2 : 1", so a third value would not fit.
    orientation->SetItemData(orientation->AddString(LoadLangString(IDS_PRINT_PORTRAIT)), 1);
    orientation->SetItemData(orientation->AddString(LoadLangString(IDS_PRINT_LANDSCAPE)), 2);
    CBrxEdtComboBox* flip = Combo(IDC_PRINT_FLIP);
    flip->SetItemData(flip->AddString(LoadLangString(IDS_PRINT_FLIP_LONG_EDGE)), int(PrintDuplex::LongEdge));
    flip->SetItemData(flip->AddString(LoadLangString(IDS_PRINT_FLIP_SHORT_EDGE)), int(PrintDuplex::ShortEdge));
    flip->SetCurSel(0);
}

// Refills the combo and picks an entry, but applies no printer settings: the caller has to follow
// with OnPrinterChanged, as OnInitDialog does.
void CPrintDlg::FillPrinterList()
{
    m_printers->Refresh();
    CBrxEdtComboBox* combo = Combo(IDC_PRINT_PRINTER_COMBO);
    combo->ResetContent();
    QStringList names;
    m_printers->GetPrinterNames(&names);
    for (const QString& name : names)
        combo->AddString(name);
    // The printer of the last print first, then the system's default.
    QString current = m_printers->GetCurrentPrinterName();
    if (current.isEmpty() && m_pHost)
        m_pHost->GetPrinterName(&current);
    current = m_printers->FindPrinterName(current);
    if (!m_printers->FindPrinter(current))
        current = m_printers->GetDefaultPrinterName();
    int index = combo->FindString(current);
    // If the default printer is not listed either, the first entry is taken. An empty list selects
    // nothing, and SelectedPrinter then returns null.
    combo->SetCurSel(index >= 0 ? index : (combo->GetCount() > 0 ? 0 : -1));
}

// Looks the printer up by the name shown in the combo. The result is null when nothing is selected
// or the manager does not find the name, and callers have to test for it.
const PrinterInfo* CPrintDlg::SelectedPrinter() const
{
    CBrxEdtComboBox* combo = Combo(IDC_PRINT_PRINTER_COMBO);
    const int sel = combo->GetCurSel();
    if (sel < 0)
        return nullptr;
    QString name;
    combo->GetItemText(sel, name);
    return m_printers->FindPrinter(name);
}

// A new printer brings its own paper, orientation, copies, colour and sides.
void CPrintDlg::OnPrinterChanged()
{
    const PrinterInfo* info = SelectedPrinter();
    if (!info) {
        // Without a printer there is nothing to set or print, so OK is disabled along with the
        // printer's own controls. The next printer found enables them again as far as it has the
        // abilities.
        for (int id : {int(IDC_PRINT_PROPERTIES), int(IDC_PRINT_GRAYSCALE), int(IDC_PRINT_BOTH_SIDED),
                       int(IDC_PRINT_FLIP), IDOK})
            GetDlgItem(id)->setEnabled(false);
        m_preview->Clear();
        return;
    }
    m_printers->SetCurrentPrinterName(info->name);
    m_defaults = m_printers->SettingsFor(info->name);
    CPrintOptions& o = *m_pOptions;
    GetDlgItem(IDOK)->setEnabled(true);
    // The "PDF file" printer has no settings of its own to show.
    GetDlgItem(IDC_PRINT_PROPERTIES)
        ->setEnabled(info->name != CPrinterManager::PdfFilePrinterName() && CPrinterPropertiesDlg::HasChoices(*info));

    const int code = PaperCodeForPageSize(m_defaults.pageSize);
    // A paper the list does not offer leaves the combo without a selection; code 9 then takes its
    // place.
    SelectComboData(IDC_PRINT_PAPER_SIZE, code);
    if (Combo(IDC_PRINT_PAPER_SIZE)->GetCurSel() < 0)
        SelectComboData(IDC_PRINT_PAPER_SIZE, 9);
    SelectComboData(IDC_PRINT_ORIENTATION, m_defaults.orientation == 2 ? 2 : 1);

    // Copies and collation set by the program beforehand win over the printer's. The controls are
    // filled first and read back after, so options and dialog agree; a copies text that cannot be
    // read leaves the option as it was.
    if (!o.m_bCopiesGiven)
        m_copies->ShowInt(std::clamp(m_defaults.copies, 1, kMaxCopies));
    if (!o.m_bCollateGiven)
        SetChecked(IDC_PRINT_COLLATE, m_defaults.collate);
    o.m_bCollate = Checked(IDC_PRINT_COLLATE);
    ReadCopies(&o.m_nCopies);

    // A printer without colour prints gray, and says so.
    const bool color = info->color && m_defaults.color;
    SetChecked(IDC_PRINT_GRAYSCALE, !color || o.m_bGrayscale);
    GetDlgItem(IDC_PRINT_GRAYSCALE)->setEnabled(info->color);
    o.m_bGrayscale = Checked(IDC_PRINT_GRAYSCALE);

    const bool duplex = info->duplex && m_defaults.duplex != PrintDuplex::Simplex;
    SetChecked(IDC_PRINT_BOTH_SIDED, duplex);
    GetDlgItem(IDC_PRINT_BOTH_SIDED)->setEnabled(info->duplex);
    // The flip combo has no entry for one-sided printing: it shows the long edge then, disabled,
    // ready for when both sides are ticked.
    SelectComboData(IDC_PRINT_FLIP,
                    int(m_defaults.duplex == PrintDuplex::ShortEdge ? PrintDuplex::ShortEdge : PrintDuplex::LongEdge));
    GetDlgItem(IDC_PRINT_FLIP)->setEnabled(duplex);
    OnPaperOrOrientationChanged();
}

// The printer's own settings for this print: what is chosen there shows in this dialog and prints.
void CPrintDlg::OnPrinterProperties()
{
    const PrinterInfo* info = SelectedPrinter();
    if (!info || info->name == CPrinterManager::PdfFilePrinterName())
        return;
    CPrintOptions& o = *m_pOptions;
    // The properties dialog edits a copy. Cancel drops it, and OK carries its paper, colour, sides
    // and orientation back into the controls below.
    PrinterSettings settings = CurrentSettings();
    // A booklet's sheet is forced; its properties show the direction an ordinary print would take.
    if (o.m_nLayout == kLayoutBooklet) {
        settings.orientation = m_orientationBeforeBooklet;
        settings.duplex = Checked(IDC_PRINT_BOTH_SIDED)
                              ? PrintDuplex(ComboData(IDC_PRINT_FLIP, int(PrintDuplex::LongEdge)))
                              : PrintDuplex::Simplex;
    }
    CPrinterPropertiesDlg properties(*info, &settings, this);
    if (properties.DoModal() != IDOK)
        return;
    // CurrentSettings starts from m_defaults, so the values chosen there have to be stored here as
    // well as shown.
    m_defaults.pageSize = settings.pageSize;
    m_defaults.color = settings.color;
    m_defaults.duplex = settings.duplex;
    SelectComboData(IDC_PRINT_PAPER_SIZE, PaperCodeForPageSize(settings.pageSize));
    if (o.m_nLayout == kLayoutBooklet) {
        // The orientation combo is held on landscape for a booklet, so the new choice waits in the
        // remembered value and shows when the booklet is left.
        m_orientationBeforeBooklet = settings.orientation;
    } else {
        SelectComboData(IDC_PRINT_ORIENTATION, settings.orientation);
        // Two pages per sheet keep the sheet chosen here; leaving them turns it the other way.
        if (o.m_nTwoUpOrientation != 0)
            o.m_nTwoUpOrientation = settings.orientation;
    }
    if (info->color) {
        SetChecked(IDC_PRINT_GRAYSCALE, !settings.color);
        o.m_bGrayscale = Checked(IDC_PRINT_GRAYSCALE);
    }
    if (info->duplex) {
        const bool twoSided = settings.duplex != PrintDuplex::Simplex;
        SetChecked(IDC_PRINT_BOTH_SIDED, twoSided);
        if (twoSided)
            SelectComboData(IDC_PRINT_FLIP, int(settings.duplex));
        GetDlgItem(IDC_PRINT_FLIP)->setEnabled(twoSided);
    }
    OnPaperOrOrientationChanged();
}

void CPrintDlg::SelectPrinter(const QString& name)
{
    CBrxEdtComboBox* combo = Combo(IDC_PRINT_PRINTER_COMBO);
    const int index = combo->FindString(m_printers->FindPrinterName(name));
    // Choosing the printer already selected does nothing, because OnPrinterChanged would put its
    // stored paper, orientation and sides over what the user has set. A name that is not in the
    // list is ignored too.
    if (index >= 0 && index != combo->GetCurSel()) {
        combo->SetCurSel(index);
        OnPrinterChanged();
    }
}

void CPrintDlg::OnPaperOrOrientationChanged()
{
    m_pOptions->m_nPaperSize = ComboData(IDC_PRINT_PAPER_SIZE, 9);
    m_pOptions->m_nOrientation = ComboData(IDC_PRINT_ORIENTATION, 1);
    RefreshPreview();
}

// Gathers the settings of a job: the printer's defaults, then what the controls show, and last
// what a booklet forces. Both the sheet's measures and the print use it, so preview and paper are
// worked out from the same settings.
PrinterSettings CPrintDlg::CurrentSettings() const
{
    PrinterSettings s = m_defaults;
    const PrinterInfo* info = SelectedPrinter();
    if (info)
        s.name = info->name;
    const QPageSize paper = PageSizeForPaperCode(ComboData(IDC_PRINT_PAPER_SIZE, 9));
    if (paper.isValid())
        s.pageSize = paper;
    s.orientation = ComboData(IDC_PRINT_ORIENTATION, 1);
    int copies = 1;
    // A number that cannot be read falls back to the last good one; ValidateSettings refuses it
    // before a print.
    s.copies = ReadCopies(&copies) ? copies : m_pOptions->m_nCopies;
    s.collate = Checked(IDC_PRINT_COLLATE);
    s.color = !Checked(IDC_PRINT_GRAYSCALE);
    s.duplex = Checked(IDC_PRINT_BOTH_SIDED) ? PrintDuplex(ComboData(IDC_PRINT_FLIP, int(PrintDuplex::LongEdge)))
                                             : PrintDuplex::Simplex;
    if (m_pOptions->m_nLayout == kLayoutBooklet) {
        // A booklet is folded along the short edge of its landscape sheets.
        s.orientation = 2;
        // Only subset 0 on a printer that can print both sides goes out two-sided. Any other
        // subset, or a printer without duplex, gets one-sided sheets whatever the check box says.
        s.duplex =
            m_pOptions->m_nBookletSubset == 0 && info && info->duplex ? PrintDuplex::ShortEdge : PrintDuplex::Simplex;
    }
    return s;
}

PrinterSettings CPrintDlg::SettingsToKeep(const PrinterSettings& printed) const
{
    // A booklet's landscape sheets and short-edge turn, and the sheet two pages per sheet turned,
    // belong to that job: an ordinary print after it starts from what the user had chosen.
    PrinterSettings kept = printed;
    if (m_pOptions->m_nLayout == kLayoutBooklet) {
        kept.orientation = m_orientationBeforeBooklet;
        kept.duplex = Checked(IDC_PRINT_BOTH_SIDED) ? PrintDuplex(ComboData(IDC_PRINT_FLIP, int(PrintDuplex::LongEdge)))
                                                    : PrintDuplex::Simplex;
    } else if (m_pOptions->m_nTwoUpOrientation != 0) {
        // There are just two orientations, so turning back is a swap: a portrait sheet that two-up
        // turned from 1 to 2 printed as 2 and is kept as 1.
        kept.orientation = printed.orientation == 1 ? 2 : 1;
    }
    return kept;
}

// Accepts a whole number from 1 to kMaxCopies with spaces around it. For "", "0", "2x" or "10001"
// it returns false and leaves *copies untouched, which callers rely on to keep an earlier value.
bool CPrintDlg::ReadCopies(int* copies) const
{
    bool ok = false;
    const int n = m_copies->GetWindowText().trimmed().toInt(&ok);
    if (!ok || n < 1 || n > kMaxCopies)
        return false;
    *copies = n;
    return true;
}

void CPrintDlg::OnRangeComboChanged()
{
    const int id = ComboData(IDC_PRINT_RANGE_COMBO, IDS_RANGE_MODE_ALL);
    CPrintOptions& o = *m_pOptions;
    CWnd* edit = GetDlgItem(IDC_PRINT_RANGE_EDIT);
    edit->setEnabled(id == IDS_RANGE_MODE_CUSTOMIZE);
    // m_nRange is set before the edit text changes in each branch. OnRangeEditChanged ignores the
    // edit unless the range is customized, so the text written for the other two choices cannot
    // replace m_rangeText, and the user's typed range is there again on return.
    if (id == IDS_RANGE_MODE_CUSTOMIZE) {
        o.m_nRange = kRangeCustom;
        edit->SetWindowText(m_rangeText);
    } else if (id == IDS_CURRENT_PAGE) {
        o.m_nRange = kRangeCurrentPage;
        const int page = m_pHost ? m_pHost->GetCurrentPage() : 0;
        // The host counts pages from 0 and the edit shows them from 1: page 4 reads "5".
        edit->SetWindowText(QString::number(page + 1));
    } else {
        o.m_nRange = kRangeAll;
        edit->SetWindowText(o.m_nPageCount > 0 ? QStringLiteral("1-%1").arg(o.m_nPageCount) : QString());
    }
    o.m_nPreviewSheet = 0;
    // One page prints with the Size handling; several pages per sheet or a booklet come back with the
    // whole document or a range.
    const bool gathering = o.m_nUserLayout == kLayoutMultiple || o.m_nUserLayout == kLayoutBooklet;
    // Say the user chose Multiple. Switching to the current page selects Size, with
    // m_bRememberLayout cleared so that OnHandling leaves m_nUserLayout on Multiple. Going back to
    // all pages finds the two layouts different and presses Multiple again. Both branches return
    // early because OnHandling refreshes the preview itself.
    if (o.m_nRange == kRangeCurrentPage && gathering && o.m_nLayout == o.m_nUserLayout) {
        m_bRememberLayout = 0;
        SelectHandlingButton(0);
        return;
    }
    if (o.m_nRange != kRangeCurrentPage && gathering && o.m_nLayout != o.m_nUserLayout) {
        SelectHandlingButton(o.m_nUserLayout == kLayoutMultiple ? 2 : 3);
        return;
    }
    RefreshPreview();
}

void CPrintDlg::SelectHandlingButton(int index)
{
    const int buttons[4] = {IDC_PRINT_SIZE, IDC_PRINT_POSTER, IDC_PRINT_MULTIPLE, IDC_PRINT_BOOKLET};
    // All four buttons are set here, so exactly one stays ticked; OnHandling then does what a
    // click would.
    for (int i = 0; i < 4; ++i)
        SetChecked(buttons[i], i == index);
    OnHandling(index);
}

void CPrintDlg::OnRangeEditChanged()
{
    if (m_pOptions->m_nRange != kRangeCustom)
        return;
    m_rangeText = GetDlgItem(IDC_PRINT_RANGE_EDIT)->GetWindowText();
    m_pOptions->m_nPreviewSheet = 0;
    RefreshPreview();
}

// Fills the options' page list from the range and lays out its sheets. The list is built from
// nothing each time, so entries from the earlier list must not be used after this call.
void CPrintDlg::RebuildPageList()
{
    CPrintOptions& o = *m_pOptions;
    o.ClearPages();
    const int count = o.m_nPageCount;
    if (o.m_nRange == kRangeCustom) {
        BuildPageListFromRange(m_rangeText, count, &o, m_pHost);
    } else if (o.m_nRange == kRangeCurrentPage && m_pHost) {
        // The clamp keeps the page inside the document; with a count of 0 both limits are 0.
        o.AddPage(std::clamp(m_pHost->GetCurrentPage(), 0, std::max(0, count - 1)));
    } else {
        // Also reached for the current page when there is no host to name it: the whole document
        // is listed then.
        for (int i = 0; i < count; ++i)
            o.AddPage(i);
    }
    // The new list has not been reversed yet, so the mark is set again before the sheets are laid
    // out.
    m_bReversePending = 1;
    // Sheets and entries both count from 0: sheet 3 with 4 pages per sheet starts at entry 12.
    o.m_nPreviewFirst = o.m_nPreviewSheet * PagesPerSheet();
    LayOutSheets();
}

void CPrintDlg::UpdateSheetMetrics()
{
    const DeviceMetrics metrics = m_printers->Metrics(CurrentSettings());
    // An answer that is not valid is not stored; the sheet measured before stays in force.
    if (metrics.IsValid())
        SetDeviceMetrics(metrics);
}

// The common end of nearly every change in the dialog. The steps depend on each other: the page
// list needs the sheet's measures, the sheet count needs the list, and the navigator and the
// picture need the count. It returns early while the dialog is being set up or has no printer or
// document.
void CPrintDlg::RefreshPreview()
{
    if (!m_bReady || !m_preview || !SelectedPrinter() || !m_pSource || !m_pSource->GetDocument())
        return;
    UpdateSheetMetrics();
    if (!GetDeviceMetrics().IsValid()) {
        m_preview->Clear();
        return;
    }
    // A poster numbers its sheets through its pages' tiles: a new grid keeps the preview on the page
    // it showed, at the tile of the same reading-order number (the last when there are fewer).
    int posterPage = -1, posterTile = 0;
    if (m_pOptions->m_nLayout == kLayoutPoster) {
        GetSheetCount(); // numbers the tiles of the list as it stands (it may come from another layout)
        if (const int index = PosterEntryOfSheet(m_pOptions->m_nPreviewSheet, &posterTile); index >= 0)
            posterPage = m_pOptions->m_arrPages[index]->m_nPage;
    }
    RebuildPageList();
    m_sheetCount = std::max(1, GetSheetCount());
    for (const auto& entry : m_pOptions->m_arrPages)
        if (posterPage >= 0 && !entry->IsBlank() && entry->m_nPage == posterPage) {
            const int tiles = std::max(1, entry->m_nTileColumns) * std::max(1, entry->m_nTileRows);
            // With tile 5 of a 3 by 2 grid shown and a new grid of 2 by 2, min(5, 3) gives tile 3,
            // the last one of the same page. If the page has left the list, the old sheet number
            // stays and is only clamped below.
            m_pOptions->m_nPreviewSheet = entry->m_nFirstTileSheet + std::min(posterTile, tiles - 1);
            break;
        }
    m_pOptions->m_nPreviewSheet = std::clamp(m_pOptions->m_nPreviewSheet, 0, m_sheetCount - 1);
    UpdateNavigator();
    ShowPreviewSheet(m_pOptions->m_nPreviewSheet);
}

void CPrintDlg::UpdateNavigator()
{
    if (m_navigator)
        m_navigator->Init(this, m_sheetCount, m_pOptions->m_nPreviewSheet);
}

void CPrintDlg::ShowPreviewSheet(int sheet)
{
    CPrintOptions& o = *m_pOptions;
    if (o.m_arrPages.empty()) {
        m_preview->Clear();
        return;
    }
    // m_sheetCount must already match the page list, so a changed list goes through RefreshPreview
    // rather than straight here. A number past either end shows the nearest sheet.
    o.m_nPreviewSheet = std::clamp(sheet, 0, std::max(0, m_sheetCount - 1));
    // The sheet is built when the user opens the dialog, changes a setting or turns a sheet: its
    // pages are loaded with the view's recordings called off, not waited for (docs/ARCHITECTURE.md).
    RecordingsCalledOff off(m_pSource ? m_pSource->GetDocument() : nullptr);
    CPrintPreviewCtrl::Sheet picture;
    picture.printWhat = o.m_nPrintWhat;
    picture.grayscale = o.m_bGrayscale != 0;
    DeviceMetrics m = GetDeviceMetrics();
    if (o.m_nLayout == kLayoutPoster) {
        // Poster: the tile sheet of the page it belongs to, cut as it prints.
        int tile = 0;
        const int index = PosterEntryOfSheet(o.m_nPreviewSheet, &tile);
        if (index >= 0) {
            const CPrintPageEntry& e = *o.m_arrPages[index];
            m = SheetFor(e);
            const CPoint at = GetTileOf(index, tile);
            o.m_nSelTileColumn = at.x;
            o.m_nSelTileRow = at.y;
            o.m_nLastPosterColumns = std::max(1, e.m_nTileColumns);
            o.m_nLastPosterRows = std::max(1, e.m_nTileRows);
            // A poster of a single tile has no overview to show and is drawn like a zoomed tile.
            const bool whole = !m_posterZoomed && o.m_nLastPosterColumns * o.m_nLastPosterRows > 1;
            if (whole) {
                // The whole poster: every tile's printable area side by side, advancing by what each tile adds.
                CPrintPreviewCtrl::TileGrid& grid = picture.tiles;
                grid.columns = o.m_nLastPosterColumns;
                grid.rows = o.m_nLastPosterRows;
                grid.span = m.printable.size();
                // Neighbouring tiles share their overlap and bands, so each adds less than its
                // printable width. With a width of 2000, an overlap of 100 and bands of 50, the
                // step is 2000 - 100 - 100 = 1800, and three columns come to 2 * 1800 + 2000 =
                // 5600. The lower limit of 1 keeps the step positive when overlap and bands use up
                // the area.
                grid.step = QSize(std::max(1, m.printable.width() - OverlapX(m) - 2 * BandX(m)),
                                  std::max(1, m.printable.height() - OverlapY(m) - 2 * BandY(m)));
                m.sheetWidth = (grid.columns - 1) * grid.step.width() + grid.span.width();
                m.sheetHeight = (grid.rows - 1) * grid.step.height() + grid.span.height();
                // The joined tiles now count as one large sheet, printable all over. m is a local
                // copy, so the printer's real measures do not change.
                m.printable = QRect(0, 0, m.sheetWidth, m.sheetHeight);
                const CRect placed = GetPosterPageRect(index, 0);
                picture.pages.push_back({GetPage(e.m_nPage), placed.ToQt(), QRect(), e.m_nRotation});
            } else {
                // One tile alone: the page keeps its full poster size, and the clip cuts out the
                // part that falls on this sheet.
                const CRect placed = GetPosterPageRect(index, tile);
                const CRect clip = GetPlacementRect(index, tile);
                picture.pages.push_back({GetPage(e.m_nPage), placed.ToQt(), clip.ToQt(), e.m_nRotation});
            }
        }
    } else {
        const std::vector<CRect> rects = PlaceSheet(o.m_nPreviewSheet);
        const int first = o.m_nPreviewSheet * PagesPerSheet();
        for (int i = 0; i < int(rects.size()); ++i) {
            const CPrintPageEntry& e = *o.m_arrPages[first + i];
            if (e.IsBlank() || !e.m_bPrintable) {
                // A blank or unprintable entry still takes its place, so the picture's pages stay
                // in step with the rectangles. Its page pointer is null, which also keeps the
                // border off it below.
                picture.pages.push_back({});
                continue;
            }
            picture.pages.push_back({GetPage(e.m_nPage), rects[i].ToQt(), QRect(), e.m_nRotation});
        }
    }
    // The print frames every page it places when the border is chosen.
    for (CPrintPreviewCtrl::SheetPage& page : picture.pages)
        page.border = o.m_bPrintBorder != 0 && page.page;
    picture.size = QSize(m.sheetWidth, m.sheetHeight);
    picture.printable = m.printable;
    m_preview->SetSheet(picture);
    // Only the overview of several tiles marks a selected one; (-1, -1) stands for none.
    m_preview->SetSelectedTile(
        picture.tiles.columns * picture.tiles.rows > 1 ? QPoint(o.m_nSelTileColumn, o.m_nSelTileRow) : QPoint(-1, -1));
}

// Finds which page a poster sheet belongs to and which of its tiles it is. An entry whose first
// sheet is 6 with 2 by 3 tiles owns sheets 6 to 11, so sheet 8 is its tile 2. The first sheets
// must have been numbered by GetSheetCount. When no entry owns the sheet the result is -1 and
// *tile is not written.
int CPrintDlg::PosterEntryOfSheet(int sheet, int* tile) const
{
    const CPrintOptions& o = *m_pOptions;
    for (int i = 0; i < int(o.m_arrPages.size()); ++i) {
        const CPrintPageEntry& e = *o.m_arrPages[i];
        const int tiles = std::max(1, e.m_nTileColumns) * std::max(1, e.m_nTileRows);
        if (!e.IsBlank() && sheet >= e.m_nFirstTileSheet && sheet < e.m_nFirstTileSheet + tiles) {
            *tile = sheet - e.m_nFirstTileSheet;
            return i;
        }
    }
    return -1;
}

void CPrintDlg::GoToPosterTile(QPoint tile)
{
    CPrintOptions& o = *m_pOptions;
    int shown = 0;
    if (const int index = PosterEntryOfSheet(o.m_nPreviewSheet, &shown); index >= 0) {
        const CPrintPageEntry& e = *o.m_arrPages[index];
        const int tiles = std::max(1, e.m_nTileColumns) * std::max(1, e.m_nTileRows);
        // Tiles are numbered along the rows: with 3 columns, column 1 of row 2 is 2 * 3 + 1 = 7.
        // The clamp keeps the target on the same page, so a tile outside the grid never leads to
        // another page's sheet.
        const int n = std::clamp(tile.y() * std::max(1, e.m_nTileColumns) + tile.x(), 0, tiles - 1);
        o.m_nPreviewSheet = e.m_nFirstTileSheet + n;
    }
    UpdateNavigator();
    ShowPreviewSheet(o.m_nPreviewSheet);
}

// Shows one handling panel and hides the others. Each new panel goes both into its member and into
// the local array: the loop below reads the array, while OnHandling and ValidateSettings use the
// members. An index outside 0 to 3 creates nothing and hides them all.
void CPrintDlg::ShowPanel(int index)
{
    auto changed = [this] { RefreshPreview(); };
    CDialogEx* panels[4] = {m_sizePanel, m_posterPanel, m_multiplePanel, m_bookletPanel};
    if (index >= 0 && index < 4 && !panels[index]) {
        // Made on first use, over the panel area.
        switch (index) {
        case 0:
            panels[0] = m_sizePanel = new CPrintSizePanel(m_pOptions, changed, this);
            break;
        case 1:
            panels[1] = m_posterPanel = new CPrintPosterPanel(m_pOptions, changed, this);
            break;
        case 2:
            panels[2] = m_multiplePanel = new CPrintMultiplePanel(
                m_pOptions, changed, [this](int choice) { SyncTwoUpOrientation(choice); }, this);
            break;
        default:
            panels[3] = m_bookletPanel = new CPrintBookletPanel(m_pOptions, changed, this);
            break;
        }
        panels[index]->Create(0, this);
        panels[index]->setGeometry(GetDlgItem(IDC_PRINT_PANEL_AREA)->geometry());
    }
    for (int i = 0; i < 4; ++i)
        if (panels[i])
            panels[i]->setVisible(i == index);
    if (index >= 0 && index < 4)
        panels[index]->raise();
}

// Two pages per sheet turn the sheet (portrait to landscape, side by side, or the other way);
// any other choice, and leaving Multiple, turns it back.
void CPrintDlg::SyncTwoUpOrientation(int choice)
{
    CPrintOptions& o = *m_pOptions;
    const int shown = ComboData(IDC_PRINT_ORIENTATION, 1);
    if (choice != 0) {
        if (o.m_nTwoUpOrientation != 0) {
            SelectComboData(IDC_PRINT_ORIENTATION, shown == 1 ? 2 : 1);
            o.m_nTwoUpOrientation = 0;
        }
    } else if (o.m_nTwoUpOrientation == 0) {
        const int turned = shown == 1 ? 2 : 1;
        SelectComboData(IDC_PRINT_ORIENTATION, turned);
        o.m_nTwoUpOrientation = turned;
    }
    o.m_nOrientation = ComboData(IDC_PRINT_ORIENTATION, 1);
}

void CPrintDlg::OnHandling(int index)
{
    CPrintOptions& o = *m_pOptions;
    const bool wasBooklet = o.m_nLayout == kLayoutBooklet;
    // Undoes the two-up turn first. A booklet saves the orientation further down, and would
    // otherwise remember the turned sheet as the user's choice.
    if (index != 2)
        SyncTwoUpOrientation(1);
    switch (index) {
    case 0:
        // A layout that already belongs to Size is kept; coming from the other handlings it starts
        // as Fit.
        if (o.m_nLayout > kLayoutCustomScale || o.m_nLayout == kLayoutMultiple)
            o.SetLayout(kLayoutFit);
        o.m_bMultiple = 0;
        break;
    case 1:
        o.SetLayout(kLayoutPoster);
        o.m_bMultiple = 0;
        break;
    case 2:
        o.SetLayout(kLayoutMultiple);
        break;
    default:
        // Two pages side by side on a landscape sheet, folded along its short edge.
        o.SetLayout(kLayoutBooklet);
        o.m_bMultiple = 1;
        o.m_nColumns = 2;
        o.m_nRows = 1;
        o.m_nPageOrder = 0;
        break;
    }
    if (index == 3) {
        m_orientationBeforeBooklet = ComboData(IDC_PRINT_ORIENTATION, 1);
        SelectComboData(IDC_PRINT_ORIENTATION, 2);
    } else if (wasBooklet) {
        // The user's orientation comes back before ApplyPerSheetChoice runs, so a move from
        // booklet to two pages per sheet turns the right sheet.
        SelectComboData(IDC_PRINT_ORIENTATION, m_orientationBeforeBooklet);
    }
    GetDlgItem(IDC_PRINT_ORIENTATION)->setEnabled(index != 3);
    o.m_nOrientation = ComboData(IDC_PRINT_ORIENTATION, 1);
    // The layout the user chose is remembered; one forced by the current page is not.
    if (m_bRememberLayout)
        o.m_nUserLayout = o.m_nLayout;
    else
        m_bRememberLayout = 1;
    ShowPanel(index);
    // ShowPanel has created the panel by now, so its pointer can be used; the same holds for the
    // multiple panel below.
    if (index == 0)
        m_sizePanel->ShowOptions();
    if (index == 2)
        m_multiplePanel->ApplyPerSheetChoice(); // also lays out again
    // Another handling puts different pages on each sheet, so the old sheet number means nothing
    // and the preview starts over.
    o.m_nPreviewSheet = 0;
    RefreshPreview();
}

// Returns the text for the first setting that fails, or an empty string when the print may start.
// Document and printer come first. The scale and poster checks need their panels, which exist only
// once they have been shown.
QString CPrintDlg::ValidateSettings()
{
    if (!m_pSource || !m_pSource->GetDocument() || m_pOptions->m_nPageCount <= 0)
        return LoadLangString(IDS_PRINT_NO_DOCUMENT);
    if (!SelectedPrinter())
        return LoadLangString(IDS_PRINT_CHOOSE_PRINTER);
    int copies = 0;
    if (!ReadCopies(&copies))
        return LoadLangString(IDS_PRINT_COPIES_RANGE).arg(kMaxCopies);
    if (m_pOptions->m_nRange == kRangeCustom && !CheckPageRange(m_rangeText, m_pOptions->m_nPageCount, m_pHost))
        return LoadLangString(IDS_PRINT_RANGE_INVALID).arg(m_rangeText).arg(m_pOptions->m_nPageCount);
    if (m_pOptions->m_nLayout == kLayoutCustomScale && m_sizePanel && !m_sizePanel->IsScaleValid())
        return LoadLangString(IDS_PRINT_SCALE_RANGE);
    QString reason;
    if (m_pOptions->m_nLayout == kLayoutPoster && m_posterPanel && !m_posterPanel->Validate(&reason))
        return reason;
    return {};
}

void CPrintDlg::OnOK()
{
    const QString reason = ValidateSettings();
    if (!reason.isEmpty()) {
        AfxMessageBox(reason, MB_OK | MB_ICONWARNING);
        return;
    }
    // Taken once, so the sink, the progress dialog and the outcome all work from the same
    // settings.
    PrinterSettings settings = CurrentSettings();
    m_pOptions->m_nCopies = settings.copies;
    m_pOptions->m_bCollate = settings.collate ? 1 : 0;
    m_pOptions->m_bGrayscale = settings.color ? 0 : 1;
    // The preview has to stop before the page list it was built from is cleared and rebuilt for
    // the print.
    m_preview->Stop();
    UpdateSheetMetrics();
    if (!GetDeviceMetrics().IsValid()) {
        AfxMessageBox(LoadLangString(IDS_PRINT_NO_SHEET).arg(settings.name), MB_OK);
        return;
    }
    // The list built for the print starts at its first sheet, not at the one the preview happened
    // to show.
    m_pOptions->m_nPreviewSheet = 0;
    RebuildPageList();
    std::unique_ptr<SheetSink> sink = m_printers->CreateSink(settings, m_pSource ? m_pSource->GetDocument() : nullptr);
    if (!sink) {
        AfxMessageBox(LoadLangString(IDS_PRINT_NO_JOB).arg(settings.name), MB_OK);
        // The preview was stopped above, so it is started again for the dialog that stays open.
        RefreshPreview();
        return;
    }
    hide();
    {
        // This dialog is hidden by now, so the progress dialog takes its parent as its own. The
        // block ends the progress dialog before anything is reported, while the sink it was given
        // still exists.
        CPrintProgressDlg progress(this, sink.get(), settings, GetParent());
        progress.DoModal();
        m_runResult = progress.GetRunResult();
    }
    if (CVorelPDFApp* app = GetVorelApp())
        app->SetLastPrintOutcome(m_runResult, GetErrorText());
    // Only a failure with a text brings the dialog back. A cancelled job, or one that failed
    // without a text, goes on and closes the dialog with IDCANCEL.
    if (m_runResult != 1 && !IsCancelled() && !GetErrorText().isEmpty()) {
        // The job did not go through: say why and let the user choose again.
        AfxMessageBox(GetErrorText(), MB_OK | MB_ICONWARNING);
        // The next attempt must not start with this one's error or cancel mark. The outcome was
        // handed to the application above, before the text is lost.
        m_strError.clear();
        m_bCancel.store(0);
        show();
        RefreshPreview();
        return;
    }
    // Printed, but perhaps not all of it: the user hears which pages fell short.
    TellPagesDrawnInPart(m_runResult, GetWarningText());
    // The next print starts on this printer, with the user's own choices.
    if (CVorelPDFApp* app = GetVorelApp())
        app->SelectPrinter(SettingsToKeep(settings));
    m_printers->SetCurrentPrinterName(settings.name);
    // RunPrintDialog turns IDOK into 1 and anything else into 0.
    EndDialog(m_runResult == 1 ? IDOK : IDCANCEL);
}

#include "moc_PrintDlg.cpp"
