#include "docview/SaveProgressPopup.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"
#include "ui/ProgressWnd.h"

#include <QPointer>

namespace {

// The progress popup over the main window: "Saving...", a plain bar and a cancel button; modal while it lives.
class CSaveProgressPopup : public ISaveProgressView {
public:
    CSaveProgressPopup()
    {
        const QString title = LoadLangString(IDS_SAVING);
        m_popup = new CBrxEdtProgressWnd(nullptr, title, FALSE, TRUE, TRUE);
        m_popup->SetText(title);
        // A quit or a tab's close asked meanwhile comes once the file is written whole.
        m_popup->SetCloseWaits(TRUE);
        m_popup->GoModal(QStringLiteral("Progress"), nullptr);
    }
    ~CSaveProgressPopup() override
    {
        delete m_popup.data(); // the owner is enabled again
    }
    void SetRange(int lower, int upper) override
    {
        if (m_popup)
            m_popup->SetRange(lower, upper, 1);
    }
    void SetPos(int pos) override
    {
        if (m_popup)
            m_popup->SetPos(pos);
    }
    bool PumpAndCheckCancelled() override
    {
        if (!m_popup)
            return true; // the popup went away with its window: stop rather than write on blind
        m_popup->PeekAndPump(TRUE);
        return m_popup->IsCancelled();
    }

private:
    QPointer<CBrxEdtProgressWnd> m_popup;
};

} // namespace

std::unique_ptr<ISaveProgressView> CreateSaveProgressPopup() { return std::make_unique<CSaveProgressPopup>(); }
