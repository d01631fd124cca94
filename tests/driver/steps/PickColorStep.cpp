// pick-color <rrggbb>: waits for the open colour popup and answers it with that colour: the
// palette swatch of that colour when there is one (as a click on it), else the colour as the
// "Other Color..." dialog would give it.
#include "tests/driver/DriverStep.h"
#include "ui/controls/ColorPickerPopup.h"

#include <QApplication>

VOREL_DRIVER_STEP("pick-color", "pick-color <rrggbb>", [](drive::Context& ctx, const QStringList& args) {
    bool ok = false;
    const uint rgb = args.size() == 1 && args[0].size() == 6 ? args[0].toUInt(&ok, 16) : 0;
    if (!ok)
        return drive::Result::Fail("expected a colour as rrggbb");
    const COLORREF color = RGB((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
    CColorPickerPopup* popup = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<CColorPickerPopup*>(w); p && p->isVisible())
            popup = p;
    if (!popup)
        return drive::WaitFor(ctx, "no colour popup is open");
    for (int item = ColorPalette::kFirstSwatch; item <= ColorPalette::kLastSwatch; ++item)
        if (CColorPickerPopup::GetSwatchColor(item, popup->m_crColor) == color) {
            popup->ChooseItem(item);
            return drive::Result::Ok(QStringLiteral("swatch %1").arg(item));
        }
    popup->m_crColor = color;
    popup->m_bTransparent = 0;
    popup->EndDialog(IDOK);
    return drive::Result::Ok(QStringLiteral("other colour"));
});
