#pragma once

#include <QString>

#include "files/CommandResult.h"

namespace kelvarn {

// The lock a read-change-write of a protocol file holds, so that two programs changing one
// protocol at once (two runs of kelvarn-cli, the window and a script) do not lose a change:
// the second waits until the first has written, then reads what it wrote.
//
// The save replaces the file by renaming a new one over it, so a lock of the file itself would
// be a lock of the old file; the lock is taken on the folder instead (flock), which stays. It
// serializes the protocol changes of one folder, each a matter of milliseconds. Where the file
// system has no such locks (some network file systems), the change goes on unlocked, as before.
class ProtocolLock {
public:
    ProtocolLock() = default;
    ~ProtocolLock();
    ProtocolLock(const ProtocolLock&) = delete;
    ProtocolLock& operator=(const ProtocolLock&) = delete;

    // Takes the lock for the protocol file at protocolPath, waiting at most waitMs for another
    // holder. When that holder keeps it longer, the failure says so and names the file: "Das
    // Protokoll "<path>" wird gerade von einem anderen Programm geändert; es wurde nichts
    // geändert".
    CommandResult Acquire(const QString& protocolPath, int waitMs = 10000);
    void Release();

private:
    int fd_ = -1;
};

}  // namespace kelvarn
