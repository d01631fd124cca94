// Mouse steps in page points, whatever the zoom, and the checks of what they did:
//   click-page <page> <x> <y> [+shift] [+ctrl]            a left click at a point of a 1-based page
//   drag-page <page> <x1> <y1> <x2> <y2> [+shift] [+ctrl]  a left-button drag between two page points
//   dblclick-page <page> <x> <y> [+shift] [+ctrl]         a left double-click at a page point
//   rclick-page <page> <x> <y> [+shift] [+ctrl]           a right click, queued so that a context menu
//                                                         it opens lets the script go on (choose-menu)
//   move-page <page> <x> <y> [+shift] [+ctrl]             the pointer moved there, no button down
//   expect-selection <count> [names...]                   the active document's selection entries
//   expect-modified <0|1>                                 the active document's modified flag
//   expect-tool <name>                                    the current tool
#include "app/AppServices.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/SelItem.h"
#include "tests/driver/steps/ClickSupport.h"
#include "tests/driver/steps/DocDriverSupport.h"

#include <functional>

namespace {

struct PageMouse {
    CBrxEdt_PDFView* view = nullptr;
    CBrxEdtPage* page = nullptr;
    Qt::KeyboardModifiers mods;
};

// Parses "<page>" and the trailing modifiers; the number of coordinate words is `coords`.
bool ParsePageArgs(drive::Context& ctx, const QStringList& args, int coords, PageMouse* out, QList<float>* values,
                   QString* why)
{
    unsigned page = 0;
    if (args.size() < 1 + coords || !drive::ParseUInt(args[0], &page)) {
        *why = QStringLiteral("expected a page number and %1 coordinates").arg(coords);
        return false;
    }
    out->view = drive::ShownPageView(ctx, why);
    if (!out->view)
        return false;
    out->page = page >= 1 ? out->view->GetPage(int(page) - 1) : nullptr;
    if (!out->page) {
        *why = QStringLiteral("no page %1").arg(page);
        return false;
    }
    for (int i = 1; i <= coords; ++i) {
        bool ok = false;
        values->append(args[i].toFloat(&ok));
        if (!ok) {
            *why = QStringLiteral("not a number: ") + args[i];
            return false;
        }
    }
    for (const QString& m : args.mid(1 + coords)) {
        if (m == QLatin1String("+shift"))
            out->mods |= Qt::ShiftModifier;
        else if (m == QLatin1String("+ctrl"))
            out->mods |= Qt::ControlModifier;
        else {
            *why = QStringLiteral("unknown modifier ") + m;
            return false;
        }
    }
    return true;
}

bool ToView(const PageMouse& pm, float x, float y, QPoint* out, QString* why)
{
    const CPoint p = pm.page->PageToDevice(PdfPointF{x, y});
    *out = QPoint(p.x, p.y);
    if (!pm.view->rect().contains(*out)) {
        *why = QStringLiteral("page point %1,%2 is off the view (at %3,%4)").arg(x).arg(y).arg(p.x).arg(p.y);
        return false;
    }
    return true;
}

void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods)
{
    // While a popup is up (a floating pane), the window system hands it the mouse wherever the
    // pointer is; the popup decides what happens with a click beside it.
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup != w && !popup->isAncestorOf(w)) {
        p = popup->mapFromGlobal(w->mapToGlobal(p));
        w = popup;
    }
    drive::SendMouse(w, type, p, button, buttons, mods);
}

// The release of a click or drag is queued (it runs before the next step): a release that opens a
// modal dialog or a message, such as following a link or finishing a link rectangle, then lets the
// script go on inside that dialog's loop.
void ReleaseLater(QWidget* w, QPoint p, Qt::KeyboardModifiers mods)
{
    QPointer<QWidget> view(w);
    QTimer::singleShot(0, [view, p, mods] {
        if (view)
            Send(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    });
}

// The steps that act at one page point: parse it, then send the events.
drive::Result AtPagePoint(drive::Context& ctx, const QStringList& args,
                          const std::function<void(const PageMouse&, QPoint)>& act)
{
    PageMouse pm;
    QList<float> v;
    QString why;
    QPoint p;
    if (!ParsePageArgs(ctx, args, 2, &pm, &v, &why) || !ToView(pm, v[0], v[1], &p, &why))
        return drive::Result::Fail(why);
    act(pm, p);
    return drive::Result::Ok(QStringLiteral("at %1,%2").arg(p.x()).arg(p.y()));
}

VOREL_DRIVER_STEP("click-page", "click-page <page> <x> <y> [+shift] [+ctrl]",
                  [](drive::Context& ctx, const QStringList& args) {
                      return AtPagePoint(ctx, args, [](const PageMouse& pm, QPoint p) {
                          Send(pm.view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, pm.mods);
                          Send(pm.view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, pm.mods);
                          ReleaseLater(pm.view, p, pm.mods);
                      });
                  });

VOREL_DRIVER_STEP("drag-page", "drag-page <page> <x1> <y1> <x2> <y2> [+shift] [+ctrl]",
                  [](drive::Context& ctx, const QStringList& args) {
                      PageMouse pm;
                      QList<float> v;
                      QString why;
                      QPoint from, to;
                      if (!ParsePageArgs(ctx, args, 4, &pm, &v, &why) || !ToView(pm, v[0], v[1], &from, &why) ||
                          !ToView(pm, v[2], v[3], &to, &why))
                          return drive::Result::Fail(why);
                      Send(pm.view, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton, pm.mods);
                      Send(pm.view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, pm.mods);
                      constexpr int kSteps = 8;
                      for (int i = 1; i <= kSteps; ++i)
                          Send(pm.view, QEvent::MouseMove, from + (to - from) * i / kSteps, Qt::NoButton,
                               Qt::LeftButton, pm.mods);
                      ReleaseLater(pm.view, to, pm.mods);
                      return drive::Result::Ok(
                          QStringLiteral("%1,%2 to %3,%4").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()));
                  });

VOREL_DRIVER_STEP("dblclick-page", "dblclick-page <page> <x> <y> [+shift] [+ctrl]",
                  [](drive::Context& ctx, const QStringList& args) {
                      return AtPagePoint(ctx, args, [](const PageMouse& pm, QPoint p) {
                          Send(pm.view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, pm.mods);
                          Send(pm.view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, pm.mods);
                          Send(pm.view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, pm.mods);
                          Send(pm.view, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, pm.mods);
                          Send(pm.view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, pm.mods);
                      });
                  });

VOREL_DRIVER_STEP("rclick-page", "rclick-page <page> <x> <y> [+shift] [+ctrl]",
                  [](drive::Context& ctx, const QStringList& args) {
                      return AtPagePoint(ctx, args, [](const PageMouse& pm, QPoint p) {
                          QPointer<QWidget> view(pm.view);
                          const Qt::KeyboardModifiers mods = pm.mods;
                          QTimer::singleShot(0, [view, p, mods] {
                              if (view)
                                  Send(view, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton, mods);
                              if (view)
                                  Send(view, QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton, mods);
                          });
                      });
                  });

VOREL_DRIVER_STEP("move-page", "move-page <page> <x> <y> [+shift] [+ctrl]",
                  [](drive::Context& ctx, const QStringList& args) {
                      return AtPagePoint(ctx, args, [](const PageMouse& pm, QPoint p) {
                          // The pointer over a window on the view (a note's pop-up) enters that.
                          if (QWidget* child = pm.view->childAt(p); child && !QApplication::activePopupWidget()) {
                              const QPoint local = child->mapFrom(pm.view, p);
                              drive::Hover(child, local);
                              return;
                          }
                          Send(pm.view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, pm.mods);
                      });
                  });

VOREL_DRIVER_STEP("expect-selection", "expect-selection <count> [names...]",
                  [](drive::Context& ctx, const QStringList& args) {
                      CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
                      unsigned count = 0;
                      if (!doc || args.isEmpty() || !drive::ParseUInt(args[0], &count))
                          return drive::Result::Fail("expected an open document and a count");
                      QStringList names;
                      for (int i = 0; i < doc->GetSelectionCount(); ++i) {
                          QString name;
                          doc->GetSelectionItem(i)->GetName(name);
                          names << name;
                      }
                      const QString seen = QStringLiteral("%1: %2").arg(names.size()).arg(names.join(' '));
                      if (names.size() != int(count) || (args.size() > 1 && args.mid(1) != names))
                          return drive::Result::Fail(seen);
                      return drive::Result::Ok(seen);
                  });

VOREL_DRIVER_STEP("expect-tool", "expect-tool <name>", [](drive::Context& ctx, const QStringList& args) {
    IAppServices* host = GetAppServices();
    IPDFTool* tool = host ? host->GetCurrentTool() : nullptr;
    const QString name = tool ? QString::fromLatin1(tool->GetName()) : QString();
    if (args.size() != 1)
        return drive::Result::Fail("expected a tool name");
    return name == args[0] ? drive::Result::Ok(name) : drive::Result::Fail(QStringLiteral("current tool is ") + name);
});

} // namespace
