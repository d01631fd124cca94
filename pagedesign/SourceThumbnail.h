#pragma once
// The small picture of a page-design source beside its controls: the chosen image, the chosen
// page of a PDF file (opened with the password given for it) or the chosen colour, faded by the
// design's opacity. Pictures are made when the source changes, not on every paint.

#include "platform/Wnd.h"

#include <QByteArray>
#include <QImage>

class IPdfEnginePageDesigner;

class CSourceThumbnail : public CWnd {
    Q_OBJECT
public:
    CSourceThumbnail(IPdfEnginePageDesigner* designer, int kind, QWidget* parent = nullptr);
    ~CSourceThumbnail() override;

    // Reads the kind's source and opacity from the designer; makes a new picture when the source
    // changed and repaints.
    void Update();

    // Images larger than this many pixels are not decoded for a thumbnail (the designer refuses
    // them as sources too).
    static constexpr qint64 kMaxImagePixels = 64LL * 1024 * 1024;

protected:
    void OnPaint() override;

private:
    void MakePicture();

    IPdfEnginePageDesigner* m_designer;
    int m_kind;
    int m_type = -1;
    QString m_path;
    QByteArray m_password;
    int m_page = -1;
    QSize m_size;
    int m_color = -1;
    float m_opacity = 1.0f;
    QImage m_picture;
};
