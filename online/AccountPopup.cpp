/*
 * Shows the account popup: a clickable header, a logout link and a tinted panel. The caller fills
 * the public fields before the dialog runs, because OnInitDialog reads the name and the anchor
 * just once, to label the header and place the window. CreateControl supplies the header class
 * that OnInitDialog then looks for by cast. OnLogout hands the blocking call to a worker thread
 * and comes back on the user-interface thread to tell the owner and close.
 */
#include "online/AccountPopup.h"

#include "app/AccountService.h"
#include "app/Language.h"
#include "app/RegProfile.h"
#include "platform/DC.h"
#include "resources/ResourceIds.h"
#include "ui/controls/LinkLabel.h"
#include "ui/controls/LoadingAnim.h"
#include "ui/controls/SkinButton.h"
#include "ui/controls/SkinIcons.h"

#include <QDesktopServices>
#include <QLinearGradient>
#include <QPainter>
#include <QUrl>

namespace {

// The header: avatar, the user name over "Personal account", and an arrow while hovered.
class CAccountHeader : public CSkinButton {
public:
    explicit CAccountHeader(QWidget* parent) : CSkinButton(parent)
    {
        m_avatar = RenderSkinIcon(SkinPath(QStringLiteral("Account/UserIcon.pdf")), 0, 48, 48);
        m_arrow = RenderSkinIcon(SkinPath(QStringLiteral("Account/ArrowIcon.pdf")), 0, 16, 16);
        setCursor(Qt::PointingHandCursor);
    }
    QString m_name, m_caption;

protected:
    void DrawControl(QPainter& g, const CRect& rc) override
    {
        g.fillRect(rc.ToQt(), IsHovered() ? QColor(238, 238, 238) : QColor(247, 247, 247));
        const int avatarTop = rc.top + (rc.Height() - 48) / 2;
        if (!m_avatar.isNull())
            g.drawImage(QRect(rc.left + 8, avatarTop, 48, 48), m_avatar);
        QFont name = ParentFont();
        name.setPixelSize(16);
        name.setBold(true);
        QFont caption = ParentFont();
        caption.setPixelSize(13);
        // The text starts 10 pixels after the avatar (8 + 48 + 10 = 66) and stops 28 before the
        // right edge. That room stays free without hover too, so the name is not cut anew when the
        // arrow appears.
        const QRect text(rc.left + 66, rc.top, rc.Width() - 66 - 28, rc.Height());
        g.setPen(QColor(30, 30, 30));
        g.setFont(name);
        // The name sits at the bottom of the upper half, the caption 2 pixels below the middle: in
        // a header 64 high the name ends at 32 and the caption starts at 34.
        g.drawText(text.adjusted(0, 0, 0, -rc.Height() / 2), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                   QFontMetrics(name).elidedText(m_name, Qt::ElideRight, text.width()));
        g.setPen(QColor(140, 140, 140));
        g.setFont(caption);
        g.drawText(text.adjusted(0, rc.Height() / 2 + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   m_caption);
        if (IsHovered() && !m_arrow.isNull())
            g.drawImage(QRect(rc.right - 24, rc.top + (rc.Height() - 16) / 2, 16, 16), m_arrow);
    }

private:
    QImage m_avatar, m_arrow;
};

} // namespace

// An anchor from 900 to 940 and a width of 240 give 800. With the main window ending at 1000 the
// popup would reach 1040, so it moves to 1000 - 8 - 240 = 752.
int AccountPopupLeft(const CRect& anchor, int width, int mainRight)
{
    int left = anchor.left + anchor.Width() / 2 - width / 2;
    if (left + width >= mainRight)
        left = mainRight - 8 - width;
    return left;
}

CBrxEdtAccountDlg::CBrxEdtAccountDlg(IAccountService* account, CWnd* parent)
    : CDialogEx(IDD_ACCOUNT_POPUP, parent), m_account(account)
{
    setObjectName(QStringLiteral("AccountPopup"));
}

CWnd* CBrxEdtAccountDlg::CreateControl(const DialogControlTemplate& item)
{
    if (item.id == IDC_ACCOUNT_POPUP_HEADER)
        return new CAccountHeader(this);
    return CDialogEx::CreateControl(item);
}

BOOL CBrxEdtAccountDlg::OnInitDialog()
{
    // Set before the window is shown, since Qt hides a widget whose flags change. Qt::Popup is
    // what closes it on a click outside.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    CDialogEx::OnInitDialog();
    if (auto* header = dynamic_cast<CAccountHeader*>(GetDlgItem(IDC_ACCOUNT_POPUP_HEADER))) {
        header->m_name = m_strUserName;
        header->m_caption = LoadLangString(IDS_PERSONAL_ACCOUNT);
    }
    if (auto* logout = GetDlgItemAs<CLinkLabel>(IDC_ACCOUNT_POPUP_LOGOUT)) {
        logout->SetBkColors(RGB(247, 247, 247), RGB(238, 238, 238), RGB(238, 238, 238));
        logout->SetTextColors(RGB(236, 97, 10), RGB(236, 97, 10), RGB(236, 97, 10));
        logout->SetAlignment(CLinkLabel::kVCenter);
        // A member and not a local, so that the pointer given to SetLinkFont stays valid while the
        // dialog lives.
        m_linkFont = font();
        m_linkFont.setPixelSize(16);
        logout->SetLinkFont(&m_linkFont);
        logout->SetIcon(RenderSkinIcon(SkinPath(QStringLiteral("Account/AccountLogOut_normal.pdf")), 0, 20, 20));
    }
    OnControlNotify(IDC_ACCOUNT_POPUP_HEADER, BN_CLICKED, [this] {
        EndDialog(IDOK);
        // The program's website, kept in the settings so that a build for another site can say so.
        const QString site = CRegProfile().GetString(QStringLiteral("Account"), QStringLiteral("Website"),
                                                     QStringLiteral("https://www.vorelpdf.com"));
        const QUrl url(site);
        // Another scheme, such as http or file, opens nothing; the popup still closes.
        if (url.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(url);
    });
    OnControlNotify(IDC_ACCOUNT_POPUP_LOGOUT, BN_CLICKED, [this] { OnLogout(); });
    PlaceUnderAnchor();
    return TRUE;
}

void CBrxEdtAccountDlg::PlaceUnderAnchor()
{
    if (m_rcAnchor.IsRectEmpty())
        return;
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    // QRect::right() is the last pixel inside, hence the + 1. Without a main window the limit lies
    // a full popup width past the anchor, which a centred popup does not reach.
    const int mainRight = main ? main->geometry().right() + 1 : m_rcAnchor.right + width();
    move(AccountPopupLeft(m_rcAnchor, width(), mainRight), m_rcAnchor.bottom + 4);
}

void CBrxEdtAccountDlg::OnLogout()
{
    if (Busy())
        return;
    if (!m_loading) {
        m_loading = new CBrxEdtLoadingAnim(CBrxEdtLoadingAnim::kLoading, this);
        m_loading->setGeometry((width() - 120) / 2, (height() - 120) / 2, 120, 120);
    }
    m_loading->ShowWindow(SW_SHOW);
    m_loading->raise();
    if (CWnd* logout = GetDlgItem(IDC_ACCOUNT_POPUP_LOGOUT))
        logout->EnableWindow(FALSE);
    // The worker gets a copy of the pointer and never touches the dialog. Logout takes no cancel
    // token, so destroying the dialog waits in m_request until it returns.
    IAccountService* account = m_account;
    m_request.Run<int>(
        [account](CTransferCallback*) {
            if (account)
                account->Logout();
            return 1;
        },
        [this](int) {
            if (m_onLoggedOut)
                m_onLoggedOut();
            EndDialog(IDOK);
        });
}

void CBrxEdtAccountDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    QPainter* p = dc.GetPainter();
    p->fillRect(client.ToQt(), QColor(247, 247, 247));
    if (CWnd* content = GetDlgItem(IDC_ACCOUNT_POPUP_CONTENT)) {
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(Qt::NoPen);
        // geometry() is in the dialog's coordinates, the same the painter uses, so the gradient
        // spans exactly the panel.
        QLinearGradient fill(content->geometry().topLeft(), content->geometry().bottomLeft());
        fill.setColorAt(0, QColor(241, 234, 255));
        fill.setColorAt(1, Qt::white);
        p->setBrush(fill);
        p->drawRoundedRect(content->geometry(), 6, 6);
    }
}

#include "moc_AccountPopup.cpp"
