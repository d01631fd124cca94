#pragma once
// Edit box without a visible frame except a one-pixel bottom line that turns violet with the
// focus, showing a grey cue text while it is empty (or holds exactly the cue text).

#include "resources/ResourceIds.h"
#include "ui/controls/SkinEdit.h"

class CBrxEdtBorderEdit : public CSkinEdit {
    Q_OBJECT
public:
    explicit CBrxEdtBorderEdit(CWnd* parent);

    QString m_strCue;
    UINT m_nCueId = IDS_ACCOUNT_CUE; // "Please enter account/email"

    // Whether the cue text is what the field shows now.
    bool ShowsCue() const;

protected:
    bool PaintClient(QPainter& g, const QRect& rc) override;
    bool SwallowsEnter() const override { return true; }
    void AfterChar(QChar ch) override;
    void DrawFrame(QPainter& g, const CRect& window) override;
    void OnEditKillFocus() override;

private:
    void LoadCue();
};
