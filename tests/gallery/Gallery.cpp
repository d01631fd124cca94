// Shows every skinned control in each state and saves the page as a PNG (argument 1).
#include "GalleryPage.h"

#include "engine/PdfEngine.h"
#include "ui/SkinImage.h"

#include <QApplication>
#include <QDir>
#include <QFont>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("controls-gallery.png");
    // The skin's pictures are icon PDFs rendered by the engine.
    PDF_LoadSDK();
    if (QDir(QStringLiteral(VOREL_GALLERY_SKINS)).exists())
        CSkinImageManager::Instance()->SetSkinFolder(QStringLiteral(VOREL_GALLERY_SKINS));

    int rc = 0;
    {
        GalleryPage page;
        page.show();
        page.ApplyStates();
        const QImage shot = page.Render();
        if (shot.isNull() || !shot.save(out, "PNG")) {
            qWarning("could not write %s", qPrintable(out));
            rc = 1;
        }
        // Every control must draw something: a flat area is a control that painted nothing.
        for (const QString& name : page.BlankControls(shot)) {
            qWarning("blank control: %s", qPrintable(name));
            rc = 2;
        }
    }
    CSkinImageManager::Release();
    PDF_UnLoadSDK();
    return rc;
}
