#pragma once
// The pictures of the skinned controls, rendered from the skin's icon PDFs. Every control gets its
// pictures through these calls, so a missing skin only leaves the pictures out.

#include "platform/WinTypes.h"

#include <QImage>
#include <QString>

class QPainter;

// Absolute path of a file in the skin folder ("SelectPagePane/FirstPage.pdf", backslashes
// allowed); empty while no skin folder is set.
QString SkinPath(const QString& relativePath);

// Page of an icon PDF at w x h; null when it cannot be rendered.
QImage RenderSkinIcon(const QString& path, int page, int width, int height);

// The four state pictures of an icon PDF (normal, hover, checked or pressed, disabled). In a
// file of exactly two pages page 1 is the disabled picture and there is no hover picture.
// FALSE, and nothing changed, when the file does not load.
bool LoadStateIcons(const QString& path, int width, int height, QImage out[4]);

// Draws an icon PDF page turned by angle degrees about the centre of rc, fitted in rc.
void DrawSkinIcon(QPainter& g, const CRect& rc, const QString& path, int page, int angle);

// Logical size of a rendered picture.
QSize PictureSize(const QImage& image);
