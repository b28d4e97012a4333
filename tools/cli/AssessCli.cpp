#include "AssessCli.h"

#include "AssessInputs.h"
#include "CliDocument.h"
#include "cell/StartTimes.h"
#include "data/ProgramTable.h"
#include "document/ProtocolEdits.h"
#include "eval/Assessment.h"
#include "eval/AssessmentSetup.h"
#include "eval/AssessmentText.h"
#include "eval/Figures.h"
#include "eval/RecordBounds.h"
#include "files/MeasurementFile.h"
#include "files/ProtocolFile.h"

namespace kelvarn {

bool IsAssessCommand(const QString& command) {
    return command == QLatin1String("assess");
}

CliOutcome RunAssessCommand(const QStringList& args) {
    QString file, start, format = QStringLiteral("text");
    AssessOptions given;
    bool save = false;
    int files = 0;
    const QStringList valued = {"--start", "--format", "--task", "--part",
                                "--area",  "--period", "--cmet", "--uncertainty"};
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (valued.contains(arg)) {
            if (i + 1 >= args.size())
                return CliFailure(2, QStringLiteral("\"%1\" ohne Wert").arg(arg));
            const QString& value = args[++i];
            if (const QString notUtf8 = NotUtf8Problem(arg, value); !notUtf8.isEmpty())
                return CliFailure(2, notUtf8);
            if (arg == QLatin1String("--start"))
                start = value;
            else if (arg == QLatin1String("--format"))
                format = value;
            else if (arg == QLatin1String("--task"))
                given.tasks << value;
            else if (arg == QLatin1String("--part"))
                given.parts << value;
            else if (arg == QLatin1String("--area"))
                given.area = value;
            else if (arg == QLatin1String("--period"))
                given.period = value;
            else if (arg == QLatin1String("--cmet"))
                given.cMet = value;
            else
                given.uncertainty = value;
        } else if (arg == QLatin1String("--messabschlag")) {
            given.messabschlag = true;
        } else if (arg == QLatin1String("--holiday")) {
            given.holiday = true;
        } else if (arg == QLatin1String("--save")) {
            save = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return CliFailure(2, QStringLiteral("unbekannte Option \"%1\"").arg(arg));
        } else {
            file = arg;
            ++files;
        }
    }
    if (files != 1)
        return CliFailure(2, QStringLiteral("falsche Anzahl von Argumenten für \"assess\""));
    if (format != QLatin1String("text") && format != QLatin1String("json"))
        return CliFailure(2, QStringLiteral("unbekanntes Format \"%1\" (text|json)").arg(format));
    // --start stands in for this run only; a start to keep is the protocol's to set.
    if (save && !start.isEmpty())
        return CliFailure(2, QStringLiteral("--start gilt nur für diesen Aufruf und wird nicht "
                                            "gespeichert; ohne --save aufrufen oder den Beginn "
                                            "mit \"kelvarn-cli protocol DATEI --start ISO\" "
                                            "setzen"));

    const QTimeZone zone = QTimeZone::systemTimeZone();
    QDateTime first;
    if (!start.isEmpty()) {
        first = QDateTime::fromString(start, Qt::ISODate);
        if (!first.isValid())
            return CliFailure(2, QStringLiteral("\"%1\" ist keine Startzeit nach ISO 8601 "
                                                "(etwa 2026-06-10T21:37:12+02:00)")
                                     .arg(start));
        // A time without an offset is local time of the process; one its clock shows twice
        // is not guessed at.
        if (first.timeSpec() == Qt::LocalTime) {
            const StartInput local =
                ReadStartInput(first.date().toString(Qt::ISODate) + QLatin1Char('T') +
                                   first.time().toString(QStringLiteral("HH:mm:ss.zzz")),
                               zone);
            if (!local.ambiguity.isEmpty())
                return CliFailure(2, QStringLiteral("--start: ") + local.ambiguity);
            first = QDateTime(first.date(), first.time(), zone);
        }
    }

    CliOutcome o;
    // --save holds the protocol's lock from the read to the write, as "protocol" does.
    ProtocolLock lock;
    if (save && !LockProtocolForCli(file, lock, o)) return o;
    MeasurementDocument doc;
    DocumentOpen opened;
    if (!OpenForCli(file, doc, opened, o)) return o;
    const QString& notice = doc.View().evaluation.damageNotice;
    if (!notice.isEmpty()) o.err += CliErrorLine(file + QStringLiteral(":") + notice);

    // The protocol beside the file gives the starts, the foreign-noise markers and the
    // inputs of LEX,8h and TA Lärm. An unreadable protocol or input ends the command: the
    // figures without its markers would look right and be wrong.
    const ProtocolLoad& load = opened.protocol;
    const QString protocolPath = ProtocolFileName(file);
    if (load.state == ProtocolLoad::kUnreadable) return CliFailure(1, load.message);
    if (!doc.View().assessmentSetup.problems.isEmpty())
        return CliFailure(1, protocolPath + QStringLiteral(": ") +
                                 doc.View().assessmentSetup.problems.join(QStringLiteral("; ")));
    // --start stands for the protocol's starts: a series follows it back to back, each
    // measurement its full length. The file is not changed.
    if (first.isValid() && doc.View().shape.Measurements() > 0) {
        const EditResult set = SetStart(doc, 1, first);
        if (!set.Ok()) return CliFailure(2, set.problem);
        (void)FillSeries(doc, 1, zone);
    }
    // The inputs of the command line, entered as the window enters them.
    QStringList notes;
    QString problem;
    if (!ApplyAssessOptions(doc, given, notes, problem)) return CliFailure(2, problem);
    for (const QString& note : notes) o.err += CliErrorLine(note);
    // What was entered is stored as the window's save stores it; a protocol that could not be
    // read has ended the command above and is never replaced.
    if (save && !SaveProtocolForCli(file, doc, o)) return o;
    const AssessmentInput& in = doc.View().assessmentSetup.input;
    const Assessment& a = doc.View().assessment;
    if (format == QLatin1String("json")) {
        o.out = AssessmentJson(file, a);
    } else {
        QStringList lines;
        lines << (load.state == ProtocolLoad::kRead || save
                      ? QStringLiteral("Messprotokoll: ") + protocolPath
                      : QStringLiteral("Messprotokoll: keines (%1 fehlt)").arg(protocolPath));
        lines << AssessmentLines(a, in, NumberFormat::FromLocale());
        o.out = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    }
    return o;
}

}  // namespace kelvarn
