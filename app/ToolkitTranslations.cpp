#include "app/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {
const char* const kTranslatorName = "vorel-toolkit-translator";
}

bool LoadToolkitTranslations(const QLocale& locale)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Held by the application object, so a later start in the same process begins afresh.
    if (auto* old = app->findChild<QTranslator*>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        std::unique_ptr<QTranslator> drop(old);
    }
    if (locale.language() == QLocale::English)
        return true;
    // The language's main form where the toolkit has none for this country (Portuguese of
    // Portugal: the Brazilian texts).
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        !translator->load(QLocale(locale.language()), QStringLiteral("qtbase"), QStringLiteral("_"), folder))
        return false;
    translator->setObjectName(QLatin1String(kTranslatorName));
    translator->setParent(app);
    return QCoreApplication::installTranslator(translator.release());
}
