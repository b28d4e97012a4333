#include "AssessInputs.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "document/AssessmentEdits.h"
#include "document/TypedNumber.h"

namespace kelvarn {

namespace {

// The fields of a --task or --part value: separated by commas, or by semicolons where a decimal
// comma is written ("Schleifen;0;3600;2,5").
QStringList Fields(const QString& value) {
    return value.split(value.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(','));
}

// The measurement of a field, 1 when it is empty; problem in the window's words.
bool ReadMeasurement(const QString& text, int count, int& m, QString& problem) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        m = 1;
    } else {
        bool ok = false;
        m = t.toInt(&ok);
        if (!ok) m = 0;
    }
    if (m >= 1 && m <= count) return true;
    problem = QStringLiteral("Messung \"%1\" gibt es nicht (1 bis %2)").arg(t).arg(count);
    return false;
}

// One end of a range into out: empty for the measurement's start or end, seconds from its start,
// or a clock time in zone, the first one at (or, strictly, after) after.
bool ReadRangeEnd(const QString& text, const QString& field, const AssessedMeasurement& m,
                  const QTimeZone& zone, const QDateTime& after, bool strictly,
                  std::optional<double>& out, QString& problem) {
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch match = clock.match(t);
    if (!match.hasMatch()) {
        const TypedNumber n = ReadTypedNumber(t, field);
        out = n.value;
        problem = n.problem;
        return n.Ok();
    }
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    if (!time.isValid()) {
        problem =
            QStringLiteral("%1: \"%2\" ist keine Uhrzeit (HH:MM oder HH:MM:SS)").arg(field, t);
        return false;
    }
    if (!m.start.isValid()) {
        problem = QStringLiteral(
                      "%1: die Uhrzeit \"%2\" braucht den Beginn der Messung %3, und er "
                      "ist nicht bekannt")
                      .arg(field, t)
                      .arg(m.number);
        return false;
    }
    const QDate day = after.toTimeZone(zone).date();
    QDateTime at(day, time, zone);
    if (at < after || (strictly && at == after)) at = QDateTime(day.addDays(1), time, zone);
    out = double(m.start.msecsTo(at)) / 1000.0;
    return true;
}

// VON and BIS of measurement m into r.
bool ReadRange(const QString& from, const QString& to, const AssessedMeasurement& m,
               const QTimeZone& zone, MeasurementRange& r, QString& problem) {
    r.measurement = m.number;
    if (!ReadRangeEnd(from, QStringLiteral("von"), m, zone, m.start, false, r.fromS, problem))
        return false;
    const QDateTime after = m.start.isValid()
                                ? m.start.addMSecs(qint64(std::llround(r.fromS.value_or(0) * 1000)))
                                : QDateTime();
    return ReadRangeEnd(to, QStringLiteral("bis"), m, zone, after, true, r.toS, problem);
}

struct GivenPart {
    RatingPart part;
    std::optional<bool> kr;  // none: as the window offers it
};

bool ReadTasks(const DocumentView& view, const QStringList& values,
               std::vector<ExposureTask>& tasks, QString& problem) {
    const AssessmentInput& in = view.assessmentSetup.input;
    const int count = int(in.measurements.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QStringList f = Fields(values[i]);
        if (f.size() < 4 || f.size() > 5) {
            problem = QStringLiteral("--task \"%1\" ist nicht NAME,VON,BIS,TE_H[,MESSUNG]")
                          .arg(values[i]);
            return false;
        }
        ExposureTask t;
        t.name = f[0].trimmed();
        QString typing;
        int m = 0;
        if (ReadMeasurement(f.value(4), count, m, typing) &&
            ReadRange(f[1], f[2], in.measurements[size_t(m - 1)], in.zone, t.range, typing)) {
            const TypedNumber te = ReadRequiredNumber(f[3], QStringLiteral("Te"));
            typing = te.problem;
            t.teH = te.value.value_or(0);
        }
        if (!typing.isEmpty()) {
            problem = QStringLiteral("Tätigkeit %1: %2.").arg(i + 1).arg(typing);
            return false;
        }
        tasks.push_back(t);
    }
    return true;
}

bool ReadParts(const DocumentView& view, const QStringList& values, std::vector<GivenPart>& parts,
               QString& problem) {
    const AssessmentInput& in = view.assessmentSetup.input;
    const int count = int(in.measurements.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QStringList f = Fields(values[i]);
        if (f.size() < 2 || f.size() > 6) {
            problem = QStringLiteral("--part \"%1\" ist nicht VON,BIS[,KT,KI,KR[,MESSUNG]]")
                          .arg(values[i]);
            return false;
        }
        GivenPart p;
        QString typing;
        int m = 0;
        if (ReadMeasurement(f.value(5), count, m, typing) &&
            ReadRange(f[0], f[1], in.measurements[size_t(m - 1)], in.zone, p.part.range, typing)) {
            const TypedNumber kt = ReadTypedNumber(f.value(2), QStringLiteral("KT"));
            const TypedNumber ki = ReadTypedNumber(f.value(3), QStringLiteral("KI"));
            p.part.ktDb = kt.value.value_or(0);
            p.part.kiDb = ki.value.value_or(0);
            const QString kr = f.value(4).trimmed();
            if (!kt.Ok())
                typing = kt.problem;
            else if (!ki.Ok())
                typing = ki.problem;
            else if (kr == QLatin1String("ja") || kr == QLatin1String("nein"))
                p.kr = kr == QLatin1String("ja");
            else if (!kr.isEmpty())
                typing = QStringLiteral("KR: \"%1\" ist nicht ja oder nein").arg(kr);
        }
        if (!typing.isEmpty()) {
            problem = QStringLiteral("Teilzeit %1: %2.").arg(i + 1).arg(typing);
            return false;
        }
        parts.push_back(p);
    }
    return true;
}

// The settings stored, with the given ones in their place.
bool ReadSettings(const MeasurementDocument& doc, const AssessOptions& given, TaLaermSettings& s,
                  QString& problem) {
    const std::optional<TaLaermInput>& stored = doc.Protocol().taLaerm;
    s = stored ? SettingsOf(*stored) : TaLaermSettings{};
    if (given.area) {
        const std::optional<AreaType> area = AreaForKey(given.area->trimmed());
        if (!area) {
            problem = QStringLiteral(
                          "--area: unbekanntes Gebiet \"%1\" (industrie, gewerbe, urban, misch, "
                          "wa, wr, kur)")
                          .arg(*given.area);
            return false;
        }
        s.area = *area;
    }
    if (given.period) {
        const QString period = given.period->trimmed();
        if (period != QLatin1String("tag") && period != QLatin1String("nacht")) {
            problem = QStringLiteral("--period: unbekannter Zeitraum \"%1\" (tag, nacht)")
                          .arg(*given.period);
            return false;
        }
        s.period = period == QLatin1String("tag") ? RatingPeriod::Tag : RatingPeriod::Nacht;
    }
    if (given.cMet) {
        const TypedNumber cMet = ReadRequiredNumber(*given.cMet, QStringLiteral("--cmet"));
        if (!cMet.Ok()) {
            problem = cMet.problem;
            return false;
        }
        s.cMetDb = *cMet.value;
    }
    if (given.messabschlag) s.messabschlag = true;
    if (given.holiday) s.holiday = true;
    return true;
}

int StoredTasks(const MeasurementDocument& doc) {
    const std::optional<WorkplaceInput>& w = doc.Protocol().workplace;
    return w ? int(w->tasks.size()) : 0;
}

int StoredParts(const MeasurementDocument& doc) {
    const std::optional<TaLaermInput>& ta = doc.Protocol().taLaerm;
    return ta ? int(ta->parts.size()) : 0;
}

// Each task as the window enters one: in the row of a stored task, or added and then typed in;
// the stored tasks beyond them removed.
bool EnterTasks(MeasurementDocument& doc, const std::vector<ExposureTask>& tasks,
                QString& problem) {
    for (size_t i = 0; i < tasks.size(); ++i) {
        EditResult r;
        if (int(i) >= StoredTasks(doc)) r = AddTask(doc);
        if (r.Ok()) r = ChangeTask(doc, int(i), tasks[i]);
        if (!r.Ok()) {
            problem = r.problem;
            return false;
        }
    }
    while (StoredTasks(doc) > int(tasks.size())) (void)RemoveTask(doc, int(tasks.size()));
    return true;
}

// Each part as the window enters one: added with the proposed values, its range typed in (which
// offers KR anew), T_j the measured time of the range up to Tr, and the surcharges typed in. The
// stored parts go first, so that the numbers in the notes are the parts' own.
bool EnterParts(MeasurementDocument& doc, const TaLaermSettings& settings,
                const std::vector<GivenPart>& given, QStringList& notes, QString& problem) {
    while (StoredParts(doc) > 0) (void)RemovePart(doc, 0);
    for (size_t i = 0; i < given.size(); ++i) {
        const int index = int(i);
        const EditResult added = AddPart(doc, settings);
        if (!added.Ok()) {
            problem = added.problem;
            return false;
        }
        RatingPart part = doc.Protocol().taLaerm->parts[i];
        QString note = added.note;
        if (part.range != given[i].part.range) {
            part.range = given[i].part.range;
            const EditResult moved = ChangePart(doc, index, part);
            if (!moved.Ok()) {
                problem = moved.problem;
                return false;
            }
            note = moved.note;
        }
        part = doc.Protocol().taLaerm->parts[i];
        const std::optional<RatingResult>& rating = doc.View().assessment.rating;
        if (rating && i < rating->parts.size())
            part.tH =
                std::min(rating->parts[i].level.coveredS / 3600.0, RatingTimeH(settings.period));
        part.ktDb = given[i].part.ktDb;
        part.kiDb = given[i].part.kiDb;
        part.kr = given[i].kr.value_or(part.kr);
        if (part != doc.Protocol().taLaerm->parts[i]) {
            const EditResult typed = ChangePart(doc, index, part);
            if (!typed.Ok()) {
                problem = typed.problem;
                return false;
            }
        }
        if (!note.isEmpty()) notes << note;
    }
    return true;
}

}  // namespace

bool AssessOptions::Any() const {
    return !tasks.isEmpty() || !parts.isEmpty() || area || period || cMet || uncertainty ||
           messabschlag || holiday;
}

bool ApplyAssessOptions(MeasurementDocument& doc, const AssessOptions& given, QStringList& notes,
                        QString& problem) {
    // Everything is read before anything is changed.
    std::vector<ExposureTask> tasks;
    std::vector<GivenPart> parts;
    TaLaermSettings settings;
    if (!ReadTasks(doc.View(), given.tasks, tasks, problem) ||
        !ReadParts(doc.View(), given.parts, parts, problem) ||
        !ReadSettings(doc, given, settings, problem))
        return false;
    TypedNumber uncertainty;
    if (given.uncertainty) {
        uncertainty = ReadRequiredNumber(*given.uncertainty, QStringLiteral("--uncertainty"));
        if (!uncertainty.Ok()) {
            problem = uncertainty.problem;
            return false;
        }
    }

    if (!tasks.empty() && !EnterTasks(doc, tasks, problem)) return false;
    if (uncertainty.value) {
        const EditResult r = SetExposureUncertainty(doc, uncertainty.value);
        if (!r.Ok()) {
            problem = r.problem;
            return false;
        }
    }
    // The settings before the parts: removing the stored parts then keeps what the protocol
    // holds beside them.
    if (given.area || given.period || given.cMet || given.messabschlag || given.holiday ||
        !parts.empty())
        (void)SetTaLaermSettings(doc, settings);
    return parts.empty() || EnterParts(doc, settings, parts, notes, problem);
}

}  // namespace kelvarn
