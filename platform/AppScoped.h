#pragma once
// Process-wide helper objects (caches, registries) owned by the Qt application object, so they
// live exactly as long as the application and tests get fresh ones with a fresh application.

#include <QCoreApplication>
#include <QObject>

#include <memory>

namespace vorel_detail {
template <class T> class AppScopedHolder : public QObject {
public:
    explicit AppScopedHolder(QObject* parent) : QObject(parent) {}
    T value;
};
} // namespace vorel_detail

// The one T of the running application, made on first use. Call from the UI thread first (the
// application's start-up does), after which the object itself must guard concurrent use.
template <class T> T& AppScoped()
{
    using Holder = vorel_detail::AppScopedHolder<T>;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // Only before the application exists (static tools); kept until the process ends.
        static T fallback;
        return fallback;
    }
    const QString key = QString::fromLatin1(typeid(T).name());
    if (auto* h = app->findChild<QObject*>(key, Qt::FindDirectChildrenOnly))
        return static_cast<Holder*>(h)->value;
    auto* h = new Holder(app);
    h->setObjectName(key);
    return h->value;
}
