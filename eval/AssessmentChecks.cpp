// Checks of the assessment's inputs against the measurement itself. A result is computed from
// what was entered; these say where what was entered contradicts what was measured, so that a
// verdict is never handed out on an input the measurement shows to be wrong.

#include <algorithm>
#include <cmath>

#include "eval/AssessmentSteps.h"
#include "eval/ViewData.h"

namespace kelvarn {

namespace {

// Levels and decibels in the warnings are German texts with a decimal comma, as every text of
// the assessment is German.
NumberFormat German() {
    return NumberFormat(QLatin1Char(','));
}

QString Percent(double part, double whole) {
    return QString::number(whole > 0 ? std::lround(100.0 * part / whole) : 0) +
           QStringLiteral(" %");
}

// The action values of the workplace noise regulation (§ 6) and how the value passes each.
struct ActionValue {
    double db;
    const char* name;
    bool passed;
};

}  // namespace

// TRLV Lärm Teil 2, Nr. 9 (2) and (3): the action value is compared with the range
// LEX,8h - ΔL to LEX,8h + ΔL; an action value inside it is taken as exceeded. With ΔL = 0
// (accuracy class 1) the value alone decides.
void CheckExposureUncertainty(ExposureResult& e, std::optional<double> uncertaintyDb) {
    e.uncertaintyGiven = uncertaintyDb.has_value();
    e.uncertaintyDb = uncertaintyDb.value_or(kCellUncertaintyDb);
    if (!e.rounded || e.verdict.size() != 2) return;
    const ActionValue values[] = {{80.0, "Unterer", e.lowerAction},
                                  {85.0, "Oberer", e.upperAction}};
    bool* within[] = {&e.lowerWithin, &e.upperWithin};
    for (int i = 0; i < 2; ++i) {
        const ActionValue& v = values[i];
        if (v.passed || e.uncertaintyDb <= 0 || *e.rounded < v.db - e.uncertaintyDb) continue;
        *within[i] = true;
        e.verdict[i] = QStringLiteral(
                           "%1 Auslösewert %2 dB(A) liegt innerhalb der "
                           "Messunsicherheit am Auslösewert: als überschritten zu "
                           "behandeln")
                           .arg(QLatin1String(v.name))
                           .arg(int(v.db));
    }
}

void CheckRatingInputs(RatingResult& r, const std::vector<Track>& tracks, const LocalTimeLine* line,
                       const TaLaermInput& in, const std::optional<HourLevel>& loudestNightHour) {
    // Nr. 6.9: the 3 dB off is for monitoring measurements, which class 1 meters make.
    if (in.messabschlag)
        r.warnings << QStringLiteral(
            "Messabschlag 3 dB nach Nr. 6.9 gilt für Überwachungsmessungen mit Messgeräten der "
            "Klasse 1; die Zelle misst orientierend.");

    // The day type of the rest periods, from the local days the parts lie in.
    bool workday = false, sunday = false;
    const bool tag = in.period == RatingPeriod::Tag;
    const bool restPeriods = tag && AreaOf(in.area).restPeriods;
    bool nightChecked = false, nightOutside = false;
    for (size_t i = 0; i < in.parts.size(); ++i) {
        const RatingPart& p = in.parts[i];
        const Track* t = TrackOf(tracks, p.range.measurement);
        if (!t || !t->start || !line || !t->reason.isEmpty()) continue;
        const ResolvedRange rr = Resolve(*t, p.range);
        if (!rr.reason.isEmpty()) continue;
        const RestShare rest = RestShareOf(*t, *line, rr, in.holiday);
        workday = workday || rest.onWorkday;
        sunday = sunday || rest.onSunday;
        if (restPeriods && rest.coveredS > 0) {
            const double restS = rest.inRestS, coveredS = rest.coveredS;
            const QString share =
                QStringLiteral("%1 in den Ruhezeiten").arg(Percent(restS, coveredS));
            if (restS > kRestSlackS && restS < coveredS - kRestSlackS)
                r.warnings << PartReason(
                    i, share + QStringLiteral("; für KR eine eigene Teilzeit in den "
                                              "Ruhezeiten anlegen"));
            else if (p.kr && restS <= kRestSlackS)
                r.warnings << PartReason(i, QStringLiteral("KR angesetzt, aber ") + share);
            else if (!p.kr && restS >= coveredS - kRestSlackS)
                r.warnings << PartReason(i, share + QStringLiteral(", KR fehlt"));
        }
        if (!tag && loudestNightHour) {
            // The part must lie in the loudest hour, start and end within one sample of it.
            nightChecked = true;
            const Micros h = loudestNightHour->start.toMSecsSinceEpoch() * 1000;
            const Micros from = *t->start + rr.from, to = *t->start + rr.to;
            if (from < h - t->interval || to > h + kHour + t->interval) nightOutside = true;
        }
    }
    if (workday || sunday)
        r.dayType = workday && sunday ? QStringLiteral("Werktag und Sonn- oder Feiertag")
                    : workday         ? QStringLiteral("Werktag")
                                      : QStringLiteral("Sonn- oder Feiertag");

    if (tag || in.parts.empty()) return;
    if (!loudestNightHour) {
        r.warnings << QStringLiteral(
            "lauteste Nachtstunde nicht bestimmt: nicht prüfbar, ob die Teilzeiten in ihr "
            "liegen");
        return;
    }
    if (!nightChecked || !nightOutside) return;
    const HourLevel& h = *loudestNightHour;
    r.offLoudestNightHour = true;
    r.warnings << QStringLiteral(
                      "Teilzeiten nicht in der lautesten vollen Nachtstunde: die war %1 %2–%3 "
                      "Uhr mit LAeq %4 dB(A)")
                      .arg(h.start.toString(QStringLiteral("dd.MM.yyyy")),
                           h.start.toString(QStringLiteral("HH:mm")),
                           h.start.addSecs(3600).toString(QStringLiteral("HH:mm")),
                           German().Format("%.1f", *h.level.laeq));
    if (!r.verdict.isEmpty())
        r.verdict += QStringLiteral(" (nicht auf der lautesten Nachtstunde beurteilt)");
}

void QualifyByCalibration(Assessment& a, std::optional<double> flaggedDriftDb) {
    if (!flaggedDriftDb) return;
    const QString q = QStringLiteral("Kalibrierabweichung %1 dB: nicht belastbar")
                          .arg(German().Format("%.1f", std::abs(*flaggedDriftDb)));
    if (a.exposure && a.exposure->lex8h) a.exposure->qualification = q;
    if (a.rating && a.rating->lr) a.rating->qualification = q;
}

}  // namespace kelvarn
