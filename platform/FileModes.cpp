#include "platform/FileModes.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <mutex>

#include <sys/stat.h>

namespace {

// The umask as the kernel reports it; -1 when this kernel does not say.
int UmaskFromProc()
{
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return -1;
    int mask = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::strncmp(line, "Umask:", 6) == 0 && std::sscanf(line + 6, "%o", &value) == 1) {
            mask = int(value & 0777);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

} // namespace

mode_t NewFileMode()
{
    int mask = UmaskFromProc();
    if (mask < 0) {
        // Older kernels: umask(2) is the only way to read it; the lock keeps two readers apart.
        static std::mutex lock;
        std::lock_guard<std::mutex> guard(lock);
        const mode_t old = ::umask(022);
        ::umask(old);
        mask = int(old);
    }
    return mode_t(0666 & ~mask);
}

bool SetModeForReplacing(const QString& temp, const QString& target)
{
    struct stat st {};
    const QByteArray to = QFile::encodeName(target);
    const mode_t mode = ::stat(to.constData(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
    return ::chmod(QFile::encodeName(temp).constData(), mode) == 0;
}

mode_t CopyModeOf(const QString& source)
{
    struct stat st {};
    if (source.isEmpty() || ::stat(QFile::encodeName(source).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return NewFileMode();
    // Read and write bits only: a page image or a part of a document is never a program.
    return mode_t(st.st_mode & NewFileMode());
}

bool GiveCopyMode(const QString& path, const QString& source)
{
    return ::chmod(QFile::encodeName(path).constData(), CopyModeOf(source)) == 0;
}
