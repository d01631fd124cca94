#pragma once
// Spinning waiting indicator drawn from the skin's loading or converting icon, turning 10 degrees
// every 50 ms for as long as it exists.

#include "ui/controls/SkinControl.h"

#include <QImage>

class CBrxEdtLoadingAnim : public CSkinControl {
    Q_OBJECT
public:
    enum Kind { kConverting = 0, kLoading = 1 };
    explicit CBrxEdtLoadingAnim(int kind, QWidget* parent = nullptr);

    int GetAngle() const { return m_nAngle; }
    const QString& GetIconPath() const { return m_strIconPath; }

    static constexpr UINT_PTR kTimerId = 1;
    static constexpr UINT kTickMs = 50;

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
    bool ShowsHover() const override { return false; }
    void OnTimer(UINT_PTR id) override;

private:
    int m_nKind;
    int m_nAngle = 0;
    QString m_strIconPath;
    QImage m_icon;
};
