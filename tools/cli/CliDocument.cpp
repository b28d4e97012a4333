#include "CliDocument.h"

#include <QDateTime>

#include "files/CommandResult.h"
#include "files/MeasurementWithRemarks.h"
#include "files/ProtocolFile.h"
#include "files/SystemPath.h"

namespace kelvarn {

bool OpenForCli(const QString& path, MeasurementDocument& doc, DocumentOpen& opened, CliOutcome& o,
                bool withoutDescription) {
    ViewOptions options;
    options.eval.fmt = NumberFormat::FromLocale();
    doc.SetViewOptions(options);
    opened = doc.Open(path, QDateTime::currentDateTime(),
                      withoutDescription ? MeasurementDocument::Remarks::kIfReadable
                                         : MeasurementDocument::Remarks::kRequired);
    if (!opened.remarksProblem.isEmpty()) o.err += CliErrorLine(opened.remarksProblem);
    if (opened.result.ok) return true;
    o.exitCode = 1;
    // The name as given, its bytes kept, so that a script finds the file by it.
    o.err +=
        CliErrorLine(opened.remarksFailed ? MessageText(opened.result)
                                          : path + QStringLiteral(": ") + opened.result.message);
    return false;
}

bool SaveProtocolForCli(const QString& path, const MeasurementDocument& doc, CliOutcome& o) {
    // The protocol names the record it is saved for, as the window's save names it.
    MeasurementProtocol p = doc.Protocol();
    p.owner = OwnerOf(SystemPath(path), doc.Record());
    MeasurementProtocol check;
    const QByteArray bytes = WriteProtocol(p);
    // One too large for reading is refused by the save itself, with the file named.
    const CommandResult valid = ProtocolSizeProblem(bytes.size()).isEmpty()
                                    ? ParseProtocol(bytes, doc.View().shape, check)
                                    : CommandResult::Success();
    const CommandResult saved =
        valid.ok ? SaveMeasurementFiles(SystemPath(path), {nullptr, nullptr, &p}) : valid;
    if (saved.ok) return true;
    o.exitCode = valid.ok ? 1 : 2;
    o.err += CliErrorLine(saved.message);
    return false;
}

bool LockProtocolForCli(const QString& path, ProtocolLock& lock, CliOutcome& o) {
    const CommandResult locked = lock.Acquire(ProtocolFileName(SystemPath(path)));
    if (locked.ok) return true;
    o.exitCode = 1;
    o.err += CliErrorLine(locked.message);
    return false;
}

}  // namespace kelvarn
