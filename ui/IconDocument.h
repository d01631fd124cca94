#pragma once
// One icon PDF opened for rendering its pages: the only place the icon routines meet the engine.

#include <QImage>
#include <QString>

#include <memory>

class CIconDocument {
public:
    explicit CIconDocument(const QString& path);
    ~CIconDocument();
    CIconDocument(const CIconDocument&) = delete;
    CIconDocument& operator=(const CIconDocument&) = delete;

    // FALSE for a missing, damaged or password-protected file.
    bool IsLoaded() const;
    int GetPageCount() const;
    // Page index stretched over width x height device pixels on white; null when out of range.
    QImage RenderPage(int index, int width, int height) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
