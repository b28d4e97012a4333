#pragma once

#include <QString>

#include "CliCommands.h"
#include "document/MeasurementDocument.h"
#include "files/ProtocolLock.h"

namespace kelvarn {

// Opens the measurement file at path for a command as "&Öffnen ..." opens it in the window:
// with its remarks file under any of the names the window finds, and its protocol file, whose
// view numbers in the user's locale without LeQ curves on the level charts (as right after the
// start). false on a failure of the measurement (or of its remarks, where the description is
// wanted), with its text added to o's errors and o's exit code 1. Commands that show no
// description (every one but report) pass withoutDescription: a remarks file that cannot be
// read is then named on stderr and the command goes on. A protocol that cannot be read leaves
// opened.protocol kUnreadable; the command decides.
bool OpenForCli(const QString& path, MeasurementDocument& doc, DocumentOpen& opened, CliOutcome& o,
                bool withoutDescription = true);

// Writes the document's protocol into the ".KVP" beside the measurement file at path, as the
// window's save writes it; the record and its remarks are left as they are. What the window
// would refuse to read back is not written (o's exit code 2), a failed write sets it to 1; both
// with the reason added to o's errors. Whether an unreadable protocol file may be replaced is
// the caller's to decide before, and so is the lock (LockProtocolForCli) that it holds from
// before the open on.
bool SaveProtocolForCli(const QString& path, const MeasurementDocument& doc, CliOutcome& o);

// Takes the lock of the protocol beside the measurement file at path for a command that reads,
// changes and writes it; false, with the reason in o's errors and o's exit code 1, when another
// program holds it too long.
bool LockProtocolForCli(const QString& path, ProtocolLock& lock, CliOutcome& o);

}  // namespace kelvarn
