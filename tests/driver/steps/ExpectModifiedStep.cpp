// expect-modified <0|1> [seconds]: whether the active document has changes not yet saved (what its
// tab's "*" shows). A save started by a key, or a long stamping run, goes on while the window keeps
// pumping, so the step waits for the state, as a person waits for the "*": up to 10 s, or the
// seconds given.
#include "tests/driver/steps/DocDriverSupport.h"

VOREL_DRIVER_STEP("expect-modified", "expect-modified <0|1> [seconds]",
                  [](drive::Context& ctx, const QStringList& args) {
                      bool ok = false, okSeconds = true;
                      const int want = args.value(0).toInt(&ok);
                      const int seconds = args.size() > 1 ? args[1].toInt(&okSeconds) : 10;
                      if (args.size() > 2 || !ok || (want != 0 && want != 1) || !okSeconds || seconds <= 0)
                          return drive::Result::Fail("expected 0 or 1, and a number of seconds");
                      CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
                      if (!doc)
                          return drive::Result::Fail("no active document");
                      const int got = doc->IsModified() ? 1 : 0;
                      if (got == want)
                          return drive::Result::Ok();
                      return ctx.Waited() < qint64(seconds) * 1000
                                 ? drive::Result::Again()
                                 : drive::Result::Fail(QStringLiteral("modified is %1").arg(got));
                  });
