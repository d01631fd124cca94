#pragma once
// Rounded white frames a dialog draws around an edit and the buttons beside it (its step buttons
// or its eye); a frame shows the accent colour while its edit has the keyboard focus, and the
// dialog repaints it when the focus comes or goes.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

class QPainter;

class CGroupFrames : public QObject {
    Q_OBJECT
public:
    explicit CGroupFrames(QWidget* owner);

    // first .. last lie on one row of the owner; focus (an edit among them, or null) is watched.
    void Add(QWidget* first, QWidget* last, QWidget* focus);
    // Paints every frame whose first control is shown, on a dialog of colour `around`.
    void Paint(QPainter& painter, QColor around) const;
    // The frame around first .. last in the owner's coordinates.
    static QRect FrameRect(const QWidget* first, const QWidget* last);
    // True when the frame of the group containing `focus` is drawn focused.
    bool IsFocusShown(const QWidget* focus) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Group {
        QPointer<QWidget> first, last, focus;
    };
    QWidget* m_owner;
    std::vector<Group> m_groups;
};
