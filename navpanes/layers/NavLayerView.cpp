/*
 * Paints a layers pane that has nothing to list and builds a caption whose one tool button stays
 * disabled.
 */
#include "navpanes/layers/NavLayerView.h"

#include "app/Language.h"
#include "navpanes/NavEmptyState.h"
#include "resources/ResourceIds.h"

#include <QPainter>

CNavLayerCaption::CNavLayerCaption(QWidget* parent) : CNavViewCaption(parent)
{
    static const ToolRow kRows[] = {{ID_NAV_OPTIONS, IDS_NAV_OPTIONS, "Navagation\\Options.pdf", 0}};
    BuildToolBar(kRows, 1);
    if (CDrawButton* b = GetToolBar()->FindById(int(ID_NAV_OPTIONS)))
        b->Enable(FALSE);
    // Enable above acts once; this handler keeps the button disabled when command states are
    // refreshed.
    OnUpdateCommandUI(ID_NAV_OPTIONS, [](CCmdUI* ui) { ui->Enable(FALSE); });
}

CBrxEdt_LayerView::CBrxEdt_LayerView(QWidget* parent) : CWnd(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void CBrxEdt_LayerView::OnPaint()
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_pictureTried) {
        // Set before the attempt, so a picture that can't be made isn't tried again at each paint.
        m_pictureTried = true;
        m_picture = NavEmptyPicture(this);
    }
    DrawNavEmptyState(p, rect(), m_picture, LoadLangString(IDS_NO_LAYER));
}

#include "moc_NavLayerView.cpp"
