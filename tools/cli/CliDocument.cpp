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
    const MeasurementProtocol& p = doc.Protocol();
    MeasurementProtocol check;
    const CommandResult valid = ParseProtocol(WriteProtocol(p), doc.View().shape, check);
    const CommandResult saved =
        valid.ok ? SaveMeasurementFiles(SystemPath(path), {nullptr, nullptr, &p}) : valid;
    if (saved.ok) return true;
    o.exitCode = valid.ok ? 1 : 2;
    o.err += CliErrorLine(saved.message);
    return false;
}

}  // namespace kelvarn
