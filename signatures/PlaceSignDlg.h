#pragma once
// "New Signature": the user types a name (drawn in a script face), draws with the mouse or
// chooses a picture; Apply stores the visible one as the newest signature and closes. The
// dialog's result is the new signature file's path (empty when none was written).

#include "platform/Dialog.h"
#include "platform/Wnd.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPolygonF>

class CEdit;
class CSignatureStore;

// The drawing canvas: pen strokes kept as points and drawn from them at every repaint.
class CDrawSignWnd : public CWnd {
public:
    explicit CDrawSignWnd(QWidget* parent);
    const QList<QPolygonF>& Strokes() const { return m_strokes; }
    void AddStroke(const QPolygonF& stroke);
    void Clear();
    // The strokes drawn offscreen at the canvas's inner size (inside its frame); null when none.
    QImage Picture() const;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnPaint() override;

private:
    QList<QPolygonF> m_strokes;
    bool m_drawing = false;
};

// The picture view: the chosen picture shrunk to fit (never enlarged), centred.
class CImgSignWnd : public CWnd {
public:
    explicit CImgSignWnd(QWidget* parent);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_image; }

protected:
    void OnPaint() override;

private:
    QImage m_image;
};

class CPlaceSignDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CPlaceSignDlg(CWnd* parent = nullptr, CSignatureStore* store = nullptr);

    QString m_strSignaturePath;

    enum class Mode { Type, Draw, Image };
    Mode GetMode() const { return m_mode; }
    void SetMode(Mode mode);
    CEdit* TextBox() const { return m_edtText; }
    CDrawSignWnd* Canvas() const { return m_wndDraw; }
    // The picture Apply would store (null when the visible view is empty).
    QImage CurrentPicture() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnImageMode();
    void OnClear();

    CSignatureStore* m_store;
    CDrawSignWnd* m_wndDraw = nullptr;
    CEdit* m_edtText = nullptr;
    CImgSignWnd* m_wndImage = nullptr;
    QFont m_fontScript;
    Mode m_mode = Mode::Type;
};
