/*
 * Gives the pane's drawn buttons, which are no widgets of their own, an accessible interface each.
 * Qt asks the factory for the pane's interface, which makes a button's interface when it is first
 * asked for, keeps its handle by command id and hands out the same one again. A button interface
 * stores no button pointer: the queries for name, place and state look the button up in the pane,
 * so one that is gone or not shown answers as invalid. Presses go through PressButton, the same
 * call the Space and Enter keys make.
 */
#include "frame/ToolPaneAccessible.h"

#include "frame/ToolPane.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <map>

namespace {

// One drawn button of the pane as assistive tools see it: found again by its command id, so the
// interface outlives relayouts and category changes.
class ToolButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ToolButtonAccessible(CBrxEdt_ToolPane* pane, int commandId) : m_pane(pane), m_id(commandId) {}

    bool isValid() const override { return m_pane && Button(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_pane.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const CDrawButton* b = Button();
        if (!b)
            return {};
        if (t == QAccessible::Name)
            return m_pane->AccessibleNameOf(b);
        if (t == QAccessible::Description)
            return m_pane->TooltipOf(b);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const CDrawButton* b = Button();
        if (!b)
            return {};
        const QRect r = b->GetRect().ToQt();
        // Only the corner needs mapping from pane to screen: a 30 by 24 button at (10, 4) in a
        // pane at (100, 200) is reported at (110, 204) with the same size.
        return QRect(m_pane->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        const CDrawButton* b = Button();
        // Tested before the menu, so a tab stays a tab even if it has a menu id.
        if (b && m_pane->FindTab(m_id) == b)
            return QAccessible::PageTab;
        return b && b->GetMenuId() > 0 ? QAccessible::ButtonMenu : QAccessible::Button;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const CDrawButton* b = Button();
        if (!b) {
            s.invalid = true;
            return s;
        }
        s.disabled = !b->IsEnabled();
        s.checkable = true;
        s.checked = b->IsChecked();
        s.hotTracked = b->IsHovered();
        s.focusable = b->IsEnabled();
        // FocusedButton keeps its answer after the pane loses focus, so the pane's own focus has
        // to be asked as well.
        s.focused = m_pane->hasFocus() && m_pane->FocusedButton() == b;
        s.invisible = !b->IsVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Each base class has its own address inside the object; the cast has to pick the action
        // part before the pointer becomes void*.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && m_pane)
            if (CDrawButton* b = Button())
                m_pane->PressButton(b);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Null once the pane is destroyed or while the button is not shown; callers test it before
    // use.
    CDrawButton* Button() const { return m_pane ? m_pane->FindShownButton(m_id) : nullptr; }

    QPointer<CBrxEdt_ToolPane> m_pane;
    int m_id;
};

// The toolbar's interface. Child indexes count the buttons shown at the moment, so an index can
// mean another button after a category change.
class ToolPaneAccessible : public QAccessibleWidget {
public:
    explicit ToolPaneAccessible(CBrxEdt_ToolPane* pane) : QAccessibleWidget(pane, QAccessible::ToolBar) {}
    ~ToolPaneAccessible() override
    {
        // The button interfaces have no QObject whose end would release them, so they are deleted
        // here through their handles.
        for (const auto& [id, handle] : m_children)
            QAccessible::deleteAccessibleInterface(handle);
    }

    int childCount() const override { return int(Pane()->ShownButtons().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<CDrawButton*> shown = Pane()->ShownButtons();
        if (index < 0 || index >= int(shown.size()))
            return nullptr;
        return ChildFor(shown[size_t(index)]->GetId());
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Comparing pointers works because ChildFor returns the same interface for the same id.
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        CDrawButton* b = Pane()->HitTest(CPoint(Pane()->mapFromGlobal(QPoint(x, y))));
        return b && b->IsVisible() && !b->IsSeparator() ? ChildFor(b->GetId()) : nullptr;
    }

private:
    CBrxEdt_ToolPane* Pane() const { return static_cast<CBrxEdt_ToolPane*>(widget()); }
    QAccessibleInterface* ChildFor(int commandId) const
    {
        auto it = m_children.find(commandId);
        if (it == m_children.end())
            it = m_children
                     .emplace(commandId,
                              QAccessible::registerAccessibleInterface(new ToolButtonAccessible(Pane(), commandId)))
                     .first;
        return QAccessible::accessibleInterface(it->second);
    }

    mutable std::map<int, QAccessible::Id> m_children;
};

QAccessibleInterface* ToolPaneAccessibleFactory(const QString& className, QObject* object)
{
    // The class name and the widget test are what make the cast below valid; null lets Qt go on
    // looking elsewhere.
    if (className == QLatin1String("CBrxEdt_ToolPane") && object && object->isWidgetType())
        return new ToolPaneAccessible(static_cast<CBrxEdt_ToolPane*>(object));
    return nullptr;
}

} // namespace

void InstallToolPaneAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(ToolPaneAccessibleFactory);
        return true;
    }();
    (void)installed;
}
