/*
 * Packs four state pictures into one checkable QIcon, so that Qt picks the picture from the
 * button's mode and check state. A null button or a failed load returns before anything on the
 * button is changed.
 */
#include "ui/controls/EyeToggle.h"

#include "ui/controls/SkinIcons.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>

bool MakeEyeToggle(QAbstractButton* button)
{
    if (!button)
        return false;
    QImage states[4];
    if (!LoadStateIcons(SkinPath(QStringLiteral("Protection/PasswordShow.pdf")), 24, 24, states))
        return false;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(states[0]), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(states[1]), QIcon::Active, QIcon::Off);
    // states[2] serves both checked cases, so hovering a checked button does not change its
    // picture.
    icon.addPixmap(QPixmap::fromImage(states[2]), QIcon::Normal, QIcon::On);
    icon.addPixmap(QPixmap::fromImage(states[2]), QIcon::Active, QIcon::On);
    icon.addPixmap(QPixmap::fromImage(states[3]), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(states[3]), QIcon::Disabled, QIcon::On);
    button->setCheckable(true);
    // The text stays as the accessible name and tooltip; the picture alone is drawn.
    button->setToolTip(button->text());
    button->setAccessibleName(button->text());
    // Must follow the two copies above, which read the text this clears.
    button->setText(QString());
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setStyleSheet(
        QStringLiteral("QCheckBox { spacing: 0px; } "
                       "QCheckBox::indicator { width: 0px; height: 0px; border: none; image: none; }"));
    return true;
}
