// setting <section> <name> [expected]: prints a stored setting (integer or text); with an
// expected value, fails when it differs. Works while the program runs and after "quit".
#include "app/RegProfile.h"
#include "tests/driver/DriverStep.h"

#include <limits>

VOREL_DRIVER_STEP(
    "setting", "setting <section> <name> [expected]",
    [](drive::Context&, const QStringList& args) {
        if (args.size() < 2 || args.size() > 3)
            return drive::Result::Fail("expected a section, a name and optionally a value");
        CRegProfile profile("VorelPDF", "Kestrionex");
        constexpr int kMissing = std::numeric_limits<int>::min();
        QString value;
        if (const int i = profile.GetInt(args[0], args[1], kMissing); i != kMissing)
            value = QString::number(i);
        else
            value = profile.GetString(args[0], args[1], QStringLiteral("<missing>"));
        if (args.size() == 3 && value != args[2])
            return drive::Result::Fail(QStringLiteral("is %1, expected %2").arg(value, args[2]));
        return drive::Result::Ok(value);
    },
    false);
