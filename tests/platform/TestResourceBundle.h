#pragma once
// Adds resource files (dialogs, menus, strings) under ":/res/" for one test, compiled by Qt's own
// resource compiler and registered at run time, so tests exercise the same lookup as the program.

#include <QMap>
#include <QString>
#include <QTemporaryDir>

class TestResourceBundle {
public:
    // files: path below ":/res/" (e.g. "dialogs/9001.xml") -> content.
    explicit TestResourceBundle(const QMap<QString, QByteArray>& files);
    ~TestResourceBundle();
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QString m_rcc;
    bool m_ok = false;
    QString m_error;
};
