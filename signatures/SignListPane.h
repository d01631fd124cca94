#pragma once
// The signature list under the tool pane's "Place Sign" button while the place-signature tool is
// current: the stored signatures as up to five picture buttons, the newest on top (a click arms
// the tool with that one), and Create, which opens "New Signature". Without stored signatures it
// shows its empty state. A click outside, or the pointer leaving it after it came in, hides it.

#include "platform/Dialog.h"

#include <QFont>
#include <QImage>
#include <functional>

class IAppServices;

// One stored signature as a button: its picture, a grey frame, purple while the pointer is over
// it and violet while pressed.
class CSignItemButton : public CWnd {
public:
    explicit CSignItemButton(QWidget* parent);
    // Renders the file into the button; an empty path only forgets the path.
    void SetSignature(const QString& path);
    QString GetSignaturePath() const { return m_path; }
    bool HasPicture() const { return !m_picture.isNull(); }
    void SetOnClick(std::function<void()> fn) { m_onClick = std::move(fn); }

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;

private:
    QString m_path;
    QImage m_picture;
    bool m_hover = false, m_pressed = false;
    std::function<void()> m_onClick;
};

class CSignListPane : public CDialogEx {
    Q_OBJECT
public:
    explicit CSignListPane(IAppServices* host);
    void SetToolButtonId(int id) { m_nToolButtonId = id; }
    // Fills the buttons from the store; the number of stored signatures.
    int LoadSignatures();
    int GetFileCount() const { return m_nFileCount; }
    CSignItemButton* Button(int index) const;
    // Opens "New Signature"; a stored signature is announced to the signature-file sinks.
    void OnCreate();

protected:
    BOOL OnInitDialog() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void OnOK() override {}
    void OnCancel() override { ShowWindow(SW_HIDE); }

private:
    void OnSignatureButton(int index);

    IAppServices* m_host;
    int m_nToolButtonId = -1;
    bool m_bEntered = false;
    int m_nFileCount = 0;
    QImage m_noSigner;
    QFont m_fontEmpty;
};
