#include "files/ProtocolLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <cerrno>

#include "files/SystemPath.h"

namespace kelvarn {

ProtocolLock::~ProtocolLock() {
    Release();
}

void ProtocolLock::Release() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor ends its lock
    fd_ = -1;
}

CommandResult ProtocolLock::Acquire(const QString& protocolPath, int waitMs) {
    Release();
    const QString folder = QFileInfo(protocolPath).absolutePath();
    const int fd = ::open(SystemPathBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened fails the read or the save after, with its own message.
    if (fd < 0) return CommandResult::Success();
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return CommandResult::Success();
        }
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            // No locks on this file system: unlocked, as it always was.
            ::close(fd);
            return CommandResult::Success();
        }
        if (deadline.hasExpired()) {
            ::close(fd);
            return FileFailure(protocolPath,
                               QStringLiteral("Das Protokoll \"%1\" wird gerade von einem anderen "
                                              "Programm geändert; es wurde nichts geändert")
                                   .arg(DisplayPath(QFileInfo(protocolPath).absoluteFilePath())));
        }
        QThread::msleep(10);
    }
}

}  // namespace kelvarn
