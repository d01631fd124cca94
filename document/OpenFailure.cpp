/*
 * Finds out why a file would not open by opening it afresh with plain system calls, then turns the
 * answer into a translated message. The checks run from the outside in: the error of the open, a
 * read error, no bytes at all, and last the search for the header.
 */
#include "document/OpenFailure.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A PDF file starts with its header within its first kilobyte (readers allow leading junk).
constexpr int kHeaderWindow = 1024;

} // namespace

OpenFailure DiagnoseOpenFailure(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return OpenFailure::kMissing;
        case EACCES:
        case EPERM:
            return OpenFailure::kNoPermission;
        default:
            return OpenFailure::kUnreadable;
        }
    }
    char head[kHeaderWindow];
    ssize_t got = 0;
    // One read may return fewer bytes than asked, so reading goes on until the window is full or
    // the file ends.
    while (got < kHeaderWindow) {
        const ssize_t n = ::read(fd, head + got, size_t(kHeaderWindow - got));
        // A signal broke in before data arrived: read again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return OpenFailure::kUnreadable;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got == 0)
        return OpenFailure::kEmpty;
    // The header must lie whole within the bytes read.
    return QByteArray::fromRawData(head, int(got)).contains("%PDF-") ? OpenFailure::kDamaged : OpenFailure::kNotPdf;
}

QString OpenFailureMessage(OpenFailure why, const QString& fileName)
{
    // In the order of OpenFailure.
    static constexpr UINT kTexts[] = {IDS_OPEN_MISSING, IDS_OPEN_NO_PERMISSION, IDS_OPEN_FAILED,
                                      IDS_OPEN_EMPTY,   IDS_OPEN_NOT_PDF,       IDS_OPEN_DAMAGED};
    return LoadLangString(kTexts[int(why)]).arg(fileName);
}
