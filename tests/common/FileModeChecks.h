#pragma once
// What the tests of an output's mode need: a file's permission bits, and a umask set for a block.

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace vtest {

// The permission bits of the file a path reaches, -1 when there is none.
inline int FileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The process's umask while this lives; the one before comes back with its end.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_old;
};

} // namespace vtest
