#pragma once
// Circular busy indicator with a turning picture over a background picture and a centre text.
// The picture is rendered once and turned as it is painted, on the user-interface thread, so
// the animation never blocks and never touches the engine from another thread.

#include "ui/controls/SkinControl.h"

#include <QImage>

class CCircleProgressStatic : public CSkinControl {
    Q_OBJECT
public:
    explicit CCircleProgressStatic(QWidget* parent = nullptr);
    ~CCircleProgressStatic() override;

    void SetIcon(const QString& path);
    void SetBackgroundIcon(const QString& path);
    void SetIconImage(const QImage& spinner) { m_spinner = spinner; }
    void SetText(const QString& text);
    const QString& GetText() const { return m_strText; }
    void StartAnimation();
    void StopAnimation();
    bool IsAnimating() const;
    int GetAngle() const { return m_nAngle; }

    const QFont* m_pFont = nullptr;
    COLORREF m_crText = 0;

    static constexpr UINT_PTR kTimerId = 1;
    static constexpr UINT kFrameMs = 30;

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
    bool ShowsHover() const override { return false; }
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override { StopAnimation(); }

private:
    // Renders the pictures at the control's size the first time they are painted at that size.
    void RenderPictures(int side);

    QString m_strIconPath;
    QString m_strBackgroundPath;
    QImage m_spinner;
    QImage m_background;
    int m_nAngle = 0;
    QString m_strText = QStringLiteral("0%");
};
