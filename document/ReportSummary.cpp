#include "document/ReportSummary.h"

#include "document/DocumentView.h"
#include "eval/AssessmentText.h"
#include "eval/TimeText.h"

namespace kelvarn {

namespace {

QString Either(const QString& own, const QString& settings) {
    return own.trimmed().isEmpty() ? settings.trimmed() : own.trimmed();
}

QString Db(double v, const NumberFormat& fmt) {
    return fmt.Level(v).trimmed() + QStringLiteral(" dB(A)");
}

}  // namespace

ReportParties PartiesOf(const MeasurementProtocol& p, const ReportHead& settings) {
    return {Either(p.client, settings.client), Either(p.orderRef, settings.orderRef),
            Either(p.signer, settings.signer), Either(p.signerRole, settings.signerRole)};
}

QStringList VerdictLines(const Assessment& a, const AssessmentInput& in, const NumberFormat& fmt) {
    QStringList out;
    if (a.exposure) {
        const ExposureResult& e = *a.exposure;
        if (e.lex8h)
            out << QStringLiteral("LEX,8h = ") + Db(*e.rounded, fmt) +
                       QStringLiteral(", Auslösewerte 80 und 85 dB(A): ") +
                       QualifiedVerdict(e.verdict.join(QStringLiteral("; ")), e.qualification);
        else
            out << QStringLiteral("LEX,8h: nicht berechnet: ") + e.reason;
        out << WarningLines(e.warnings);
    }
    if (a.rating && in.taLaerm) {
        const RatingResult& r = *a.rating;
        if (r.lr) {
            QString period = in.taLaerm->period == RatingPeriod::Tag ? QStringLiteral("Tag")
                                                                     : QStringLiteral("Nacht");
            if (!r.dayType.isEmpty()) period += QStringLiteral(", ") + r.dayType;
            out << RatingValueText(r, in.taLaerm->messabschlag, fmt) +
                       QStringLiteral(", Immissionsrichtwert %1 dB(A) (%2): ")
                           .arg(r.limit)
                           .arg(period) +
                       QualifiedVerdict(r.verdict, r.qualification);
        } else {
            out << QStringLiteral("Lr: nicht berechnet: ") + r.reason;
        }
        out << WarningLines(r.warnings);
    }
    if (out.isEmpty())
        out << QStringLiteral(
            "nicht beurteilt: weder Tätigkeiten (LEX,8h) noch Teilzeiten (TA Lärm) angegeben");
    return out;
}

std::vector<SummaryLine> SummaryLines(const DocumentView& view, const MeasurementProtocol& p,
                                      const ReportParties& parties, const QDate& reportDate,
                                      int intervalMs, const NumberFormat& fmt) {
    const RecordFigures& figures = view.figures;
    const size_t count = figures.measurements.size();
    double measuredS = 0;
    for (size_t m = 0; m < count; ++m) measuredS += double(figures.measured[m]) * intervalMs / 1e3;
    QString what = QStringLiteral("A-bewerteter Schalldruckpegel, %1 %2, Messdauer %3")
                       .arg(count)
                       .arg(count == 1 ? QStringLiteral("Messung") : QStringLiteral("Messungen"),
                            DurationText(measuredS, fmt));
    if (!p.purpose.trimmed().isEmpty()) what += QStringLiteral("; ") + p.purpose.trimmed();

    // From the first known start to the last known end, in the zone of every other time.
    QDateTime first, last;
    for (const MeasurementLevel& m : view.assessment.measurements) {
        if (!m.start.isValid()) continue;
        if (!first.isValid() || m.start < first) first = m.start;
        if (!last.isValid() || m.end > last) last = m.end;
    }
    QString when = QStringLiteral("Beginn nicht bekannt");
    if (first.isValid()) {
        const bool estimated = [&] {
            for (const ProtocolStart& s : p.starts)
                if (s.start.isValid() && s.source == StartSource::kGeschaetzt) return true;
            return false;
        }();
        when = ClockText(first, 0, fmt) + QStringLiteral(" bis ") + ClockText(last, 0, fmt) +
               (estimated ? QStringLiteral(" (Beginn geschätzt: spätestens)") : QString());
    }

    std::vector<SummaryLine> out = {{QStringLiteral("Gemessen"), what},
                                    {QStringLiteral("Messort"), p.site.trimmed()},
                                    {QStringLiteral("Messzeitraum"), when},
                                    {QStringLiteral("Messende(r)"), p.operator_.trimmed()},
                                    {QStringLiteral("Auftraggeber"), parties.client},
                                    {QStringLiteral("Auftragsnummer"), parties.orderRef}};
    const QStringList verdicts = VerdictLines(view.assessment, view.assessmentSetup.input, fmt);
    for (int i = 0; i < verdicts.size(); ++i)
        out.push_back({i == 0 ? QStringLiteral("Ergebnis") : QString(), verdicts[i]});
    out.push_back(
        {QStringLiteral("Berichtsdatum"),
         reportDate.isValid() ? reportDate.toString(QStringLiteral("dd.MM.yyyy")) : QString()});
    out.push_back({QStringLiteral("Unterzeichner(in)"), parties.signer});
    out.push_back({QStringLiteral("Funktion"), parties.signerRole});
    return out;
}

}  // namespace kelvarn
