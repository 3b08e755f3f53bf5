/*
 * Pushes an open file's written data, or a folder's entries, to disk through each platform's
 * native call. A file with no usable handle counts as synced, and so does a descriptor the system
 * cannot sync. Only a real failure returns false and fills the error text, when one is asked for.
 * Syncing a folder reports nothing and is skipped on Windows.
 */
#include "FileSync.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

bool syncFileData(QFileDevice& file, QString* error) {
#ifdef Q_OS_WIN
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    // FlushFileBuffers returns nonzero on success. An invalid handle, as for a file that is not
    // open, is treated as already synced, like a negative descriptor on POSIX.
    if (handle == INVALID_HANDLE_VALUE || FlushFileBuffers(handle)) {
        return true;
    }
    if (error) {
        *error = QStringLiteral("cannot flush the file to disk (error %1)").arg(GetLastError());
    }
    return false;
#else
    const int fd = file.handle();
    if (fd < 0) {
        return true;
    }
#if defined(Q_OS_DARWIN)
    const int rc = ::fsync(fd);
#else
    const int rc = ::fdatasync(fd);
#endif
    // errno is read only when rc is nonzero, because the || stops at a zero result.
    if (rc == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS) {
        return true; // a pipe, a terminal or a device: nothing held back to sync
    }
    if (error) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
    }
    return false;
#endif
}

void syncDirectory(const QString& path) {
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}
