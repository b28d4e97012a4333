#include "eval/AssessmentText.h"

#include <charconv>
#include <cmath>

#include "data/Protocol.h"
#include "eval/TimeText.h"

namespace kelvarn {

namespace {

QString Db(double v, const NumberFormat& fmt) {
    return fmt.Level(v).trimmed() + QStringLiteral(" dB(A)");
}

QString Covered(double seconds, const NumberFormat& fmt) {
    return QStringLiteral("erfasst ") + DurationText(seconds, fmt);
}

QString Span(const SpanLevel& l, const NumberFormat& fmt) {
    return Covered(l.coveredS, fmt) + QStringLiteral(", LAeq ") +
           (l.laeq ? Db(*l.laeq, fmt) : QStringLiteral("– (keine gemessene Zeit)"));
}

QByteArray JsonText(const QString& s) {
    QByteArray out = "\"";
    for (const QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += '\\' + QString(c).toUtf8();
        else if (c.unicode() < 0x20)
            out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
        else
            out += QString(c).toUtf8();
    }
    return out + '"';
}

QByteArray JsonTime(const QDateTime& t) {
    // Whole seconds, as always; the offset exact (IsoTime).
    return t.isValid() ? JsonText(IsoTime(t.addMSecs(-t.time().msec()))) : QByteArray("null");
}

// A level as the JSON gives it: to 0.1 dB.
QByteArray JsonLevel(double v) {
    return JsonNumber(RoundHalfAway(v, 1));
}

QByteArray JsonOpt(const std::optional<double>& v) {
    return v ? JsonLevel(*v) : QByteArray("null");
}

QByteArray JsonTexts(const QStringList& texts) {
    QByteArray out = "[";
    for (qsizetype i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + JsonText(texts[i]);
    return out + ']';
}

QByteArray JsonTextOrNull(const QString& s) {
    return s.isEmpty() ? QByteArray("null") : JsonText(s);
}

QByteArray JsonSpan(const SpanLevel& l) {
    return "{\"covered_s\": " + JsonNumber(l.coveredS) + ", \"laeq\": " + JsonOpt(l.laeq) + '}';
}

const char* Bool(bool b) {
    return b ? "true" : "false";
}

}  // namespace

QString LdenName() {
    return QStringLiteral("Lden des Messzeitraums (orientierend)");
}

QStringList ExposureNotes() {
    return {
        QStringLiteral("Spitzenschalldruckpegel LpC,peak: aus den Pegelwerten der Zelle "
                       "nicht beurteilbar.")};
}

QString UncertaintyText(const ExposureResult& e, const NumberFormat& fmt) {
    const double u = e.uncertaintyDb;
    // The accuracy classes 1 to 3 of TRLV Lärm Teil 2, Tab. 3.
    const int accuracyClass = u == 0 ? 1 : u == 3 ? 2 : u == 6 ? 3 : 0;
    QString source = accuracyClass ? QStringLiteral(
                                         "Genauigkeitsklasse %1 nach TRLV Lärm Teil 2, "
                                         "Tab. 3")
                                         .arg(accuracyClass)
                                   : QStringLiteral("angegeben");
    if (!e.uncertaintyGiven)
        source += QStringLiteral("; Vorgabe für die Zelle als Messgerät unterhalb Klasse 2");
    return QStringLiteral(
               "Messunsicherheit beim Vergleich mit den Auslösewerten: ΔL = %1 dB (%2); "
               "ein Auslösewert zwischen LEX,8h − ΔL und LEX,8h + ΔL gilt als "
               "überschritten.")
        .arg(DecimalText(u, fmt), source);
}

QStringList RatingNotes() {
    return {QStringLiteral("Rundung auf ganze dB, Hälften vom Nullpunkt weg (angenommen nach "
                           "DIN 1333)."),
            QStringLiteral("Nicht enthalten: das Spitzenpegelkriterium (kurzzeitige "
                           "Geräuschspitzen tags höchstens 30 dB, nachts höchstens 20 dB über dem "
                           "Immissionsrichtwert) und jede Fremdgeräuschkorrektur über die "
                           "ausgelassenen Bereiche hinaus.")};
}

QString IndicativeNote() {
    return QStringLiteral(
        "Orientierende Messung: Die Zelle ist kein geeichtes Schallpegelmessgerät der Klasse 1; "
        "ihre Ergebnisse sind orientierend.");
}

QString SampleNote() {
    return QStringLiteral(
        "LAeq aus den Pegelwerten der Zelle: jeder Pegelwert gilt als Pegel "
        "seines Messintervalls; als Fremdgeräusch markierte Bereiche sind "
        "zeitgenau ausgelassen.");
}

QString QualifiedVerdict(const QString& verdict, const QString& qualification) {
    return qualification.isEmpty() ? verdict : verdict + QStringLiteral("; ") + qualification;
}

QStringList WarningLines(const QStringList& warnings) {
    QStringList out;
    for (const QString& w : warnings) out << QStringLiteral("Warnung: ") + w;
    return out;
}

QString DecimalText(double v, const NumberFormat& fmt) {
    QString s = QString::number(v, 'g', 10);
    if (fmt.DecimalPoint() != QLatin1Char('.')) s.replace(QLatin1Char('.'), fmt.DecimalPoint());
    return s;
}

QString RangeText(const MeasurementRange& r, const NumberFormat& fmt) {
    QString s = QStringLiteral("Messung %1").arg(r.measurement);
    if (r.fromS || r.toS)
        s += QStringLiteral(", %1–%2 s")
                 .arg(r.fromS ? DecimalText(*r.fromS, fmt) : QStringLiteral("Beginn"),
                      r.toS ? DecimalText(*r.toS, fmt) : QStringLiteral("Ende"));
    return s;
}

QString LocalTimeText(const QDateTime& t) {
    return t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss ")) + OffsetText(t);
}

QString ExposureFormula() {
    // LEX,8h after the workplace noise regulation and ISO 9612.
    return QStringLiteral("LEX,8h = 10·lg Σ (Te/8 h)·10^(0,1·LAeq,Te)");
}

QString RatingFormula() {
    return QStringLiteral(
        "Lr = 10·lg[(1/Tr)·Σ Tj·10^(0,1·(LAeq,j − Cmet + KT,j + KI,j + KR,j))] "
        "(TA Lärm Anhang A.1.4)");
}

QString RatingValueText(const RatingResult& r, bool messabschlag, const NumberFormat& fmt) {
    if (!r.lr) return {};
    QString s = QStringLiteral("Lr = ") + Db(*r.lr, fmt);
    if (messabschlag)
        s += QStringLiteral("; Vergleichswert nach Nr. 6.9 = ") + Db(*r.compared, fmt);
    return s;
}

QStringList ExposureResultLines(const ExposureResult& e, const NumberFormat& fmt) {
    QStringList out;
    // The result and its verdict first, then how it was found.
    if (e.lex8h) {
        out << QStringLiteral("LEX,8h = ") + Db(*e.rounded, fmt);
        for (const QString& v : e.verdict) out << QualifiedVerdict(v, e.qualification);
    } else {
        out << QStringLiteral("LEX,8h: nicht berechnet: ") + e.reason;
    }
    out << WarningLines(e.warnings);
    out << QStringLiteral("  ") + ExposureFormula();
    if (e.lex8h) out << UncertaintyText(e, fmt);
    out << ExposureNotes();
    return out;
}

QString RatingInputLine(const RatingResult& r, const TaLaermInput& t, const NumberFormat& fmt) {
    const bool tag = t.period == RatingPeriod::Tag;
    return QStringLiteral("Gebiet: ") + AreaOf(t.area).name + QStringLiteral(", ") +
           (tag                     ? QStringLiteral("Tag (Tr = 16 h)")
            : r.offLoudestNightHour ? QStringLiteral("Nacht (Tr = 1 h, nicht die lauteste "
                                                     "Nachtstunde)")
                                    : QStringLiteral("Nacht (Tr = 1 h, lauteste Nachtstunde)")) +
           (r.dayType.isEmpty() ? QString() : QStringLiteral(", ") + r.dayType) +
           QStringLiteral(", Immissionsrichtwert %1 dB(A), Cmet = %2 dB")
               .arg(r.limit)
               .arg(DecimalText(t.cMetDb, fmt)) +
           (t.messabschlag ? QStringLiteral(", Messabschlag 3 dB (Überwachungsmessung)")
                           : QString());
}

QStringList RatingResultLines(const RatingResult& r, const TaLaermInput& t,
                              const NumberFormat& fmt) {
    QStringList out;
    // The result and its verdict first, what qualifies it next, then how it was found.
    if (r.lr) {
        out << RatingValueText(r, t.messabschlag, fmt);
        out << QualifiedVerdict(QStringLiteral("gerundet %1 dB(A), Immissionsrichtwert %2 dB(A): ")
                                        .arg(*r.rounded)
                                        .arg(r.limit) +
                                    r.verdict,
                                r.qualification);
    } else {
        out << QStringLiteral("Lr: nicht berechnet: ") + r.reason;
    }
    out << WarningLines(r.warnings);
    out << QStringLiteral("  ") + RatingFormula();
    out << RatingNotes();
    return out;
}

QStringList AssessmentLines(const Assessment& a, const AssessmentInput& in,
                            const NumberFormat& fmt) {
    QStringList out;
    out << QStringLiteral("Beurteilung") << SampleNote() << QString();

    out << QStringLiteral("Messungen");
    for (size_t i = 0; i < a.measurements.size(); ++i) {
        const MeasurementLevel& m = a.measurements[i];
        QString line = QStringLiteral("Messung %1: ").arg(m.number);
        if (m.start.isValid())
            line += LocalTimeText(m.start) + QStringLiteral(" bis ") + LocalTimeText(m.end) +
                    QStringLiteral(", ");
        else
            line += QStringLiteral("ohne Startzeit, ");
        line += Span(m.level, fmt);
        if (!m.reason.isEmpty()) line += QStringLiteral(" (") + m.reason + QLatin1Char(')');
        out << line;
        if (i < in.measurements.size())
            for (const TimeRange& r : in.measurements[i].leftOut)
                out << QStringLiteral("  ausgelassen (Fremdgeräusch): ") +
                           (m.start.isValid()
                                ? ClockSpanText(m.start, r.fromS, r.toS, fmt)
                                : QStringLiteral("%1–%2 s").arg(DecimalText(r.fromS, fmt),
                                                                DecimalText(r.toS, fmt)));
    }
    out << QString();

    out << QStringLiteral("Stunden (Ortszeit)");
    if (a.hours) {
        for (const HourLevel& h : *a.hours)
            out << LocalTimeText(h.start) + QStringLiteral(": ") + Span(h.level, fmt);
    } else {
        out << QStringLiteral("nicht berechnet: ") + a.timeReason;
    }
    out << QString() << QStringLiteral("Zeiträume");
    if (a.periods) {
        const PeriodLevels& p = *a.periods;
        out << QStringLiteral("Tag 06–22 Uhr: ") + Span(p.tag, fmt)
            << QStringLiteral("Nacht 22–06 Uhr: ") + Span(p.nacht, fmt)
            << QStringLiteral("Lden-Tag 06–18 Uhr: ") + Span(p.day, fmt)
            << QStringLiteral("Lden-Abend 18–22 Uhr: ") + Span(p.evening, fmt)
            << QStringLiteral("Lden-Nacht 22–06 Uhr: ") + Span(p.night, fmt);
    } else {
        out << QStringLiteral("nicht berechnet: ") + a.timeReason;
    }
    // Directive 2002/49/EC, Annex I.
    if (a.lden)
        out << LdenName() + QStringLiteral(" = ") + Db(*a.lden, fmt) + QStringLiteral(" (") +
                   Covered(a.ldenCoveredS, fmt) + QLatin1Char(')');
    else
        out << LdenName() + QStringLiteral(": nicht berechnet: ") + a.ldenReason;
    out << QStringLiteral(
        "  Lden = 10·lg[(12·10^(Lday/10) + 4·10^((Levening+5)/10) + "
        "8·10^((Lnight+10)/10))/24]; das gesetzliche Lden ist ein Jahreswert.");
    if (a.loudestNightHour)
        out << QStringLiteral("Lauteste Nachtstunde: ") + LocalTimeText(a.loudestNightHour->start) +
                   QStringLiteral(", LAeq ") + Db(*a.loudestNightHour->level.laeq, fmt);
    else
        out << QStringLiteral("Lauteste Nachtstunde: nicht bestimmt: ") + a.nightHourReason;
    out << QString();

    out << QStringLiteral("Arbeitsplatz (LEX,8h)");
    if (!a.exposure) {
        out << QStringLiteral("keine Tätigkeiten angegeben");
    } else {
        const ExposureResult& e = *a.exposure;
        for (size_t i = 0; i < e.tasks.size() && i < in.tasks.size(); ++i) {
            QString line =
                QStringLiteral("Tätigkeit %1%2: %3, Te = %4 h, ")
                    .arg(i + 1)
                    .arg(in.tasks[i].name.isEmpty()
                             ? QString()
                             : QStringLiteral(" (") + in.tasks[i].name + QLatin1Char(')'))
                    .arg(RangeTimeText(in.tasks[i].range,
                                       MeasurementOf(a, in.tasks[i].range.measurement), fmt),
                         DecimalText(in.tasks[i].teH, fmt)) +
                Span(e.tasks[i].level, fmt);
            if (!e.tasks[i].reason.isEmpty())
                line += QStringLiteral(" (") + e.tasks[i].reason + QLatin1Char(')');
            out << line;
        }
        out << ExposureResultLines(e, fmt);
    }
    out << QString();

    out << QStringLiteral("TA Lärm (Beurteilungspegel Lr)");
    if (!a.rating || !in.taLaerm) {
        out << QStringLiteral("keine Angaben zur Beurteilung nach TA Lärm");
    } else {
        const RatingResult& r = *a.rating;
        const TaLaermInput& t = *in.taLaerm;
        out << RatingInputLine(r, t, fmt);
        for (size_t i = 0; i < r.parts.size() && i < t.parts.size(); ++i) {
            const RatingPart& p = t.parts[i];
            QString line =
                QStringLiteral(
                    "Teilzeit %1: %2, T = %3 h, KT = %4 dB, KI = %5 dB, "
                    "KR = %6 dB, ")
                    .arg(i + 1)
                    .arg(RangeTimeText(p.range, MeasurementOf(a, p.range.measurement), fmt),
                         DecimalText(p.tH, fmt), DecimalText(p.ktDb, fmt), DecimalText(p.kiDb, fmt),
                         DecimalText(r.parts[i].krDb, fmt)) +
                Span(r.parts[i].level, fmt);
            if (!r.parts[i].reason.isEmpty())
                line += QStringLiteral(" (") + r.parts[i].reason + QLatin1Char(')');
            out << line;
        }
        out << RatingResultLines(r, t, fmt);
    }
    out << QString() << IndicativeNote();
    return out;
}

QByteArray JsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, int(r.ptr - buf));
}

QByteArray AssessmentJson(const QString& file, const Assessment& a) {
    QByteArray out = "{\"file\": " + JsonText(file) + ", \"measurements\": [";
    for (size_t i = 0; i < a.measurements.size(); ++i) {
        const MeasurementLevel& m = a.measurements[i];
        out += (i ? ", " : "") + QByteArray("{\"measurement\": ") + QByteArray::number(m.number) +
               ", \"start\": " + JsonTime(m.start) + ", \"end\": " + JsonTime(m.end) +
               ", \"covered_s\": " + JsonNumber(m.level.coveredS) +
               ", \"laeq\": " + JsonOpt(m.level.laeq) + '}';
    }
    out += "],\n \"hours\": ";
    if (a.hours) {
        out += '[';
        for (size_t i = 0; i < a.hours->size(); ++i) {
            const HourLevel& h = (*a.hours)[i];
            out += (i ? ",\n  " : "") + QByteArray("{\"start\": ") + JsonTime(h.start) +
                   ", \"covered_s\": " + JsonNumber(h.level.coveredS) +
                   ", \"laeq\": " + JsonOpt(h.level.laeq) + '}';
        }
        out += ']';
    } else {
        out += "null";
    }
    out += ",\n \"periods\": ";
    if (a.periods) {
        const PeriodLevels& p = *a.periods;
        out += "{\"tag\": " + JsonSpan(p.tag) + ", \"nacht\": " + JsonSpan(p.nacht) +
               ", \"day\": " + JsonSpan(p.day) + ", \"evening\": " + JsonSpan(p.evening) +
               ", \"night\": " + JsonSpan(p.night) + '}';
    } else {
        out += "null";
    }
    out += ",\n \"lden\": " + JsonOpt(a.lden) + ", \"loudest_night_hour\": ";
    if (a.loudestNightHour)
        out += "{\"start\": " + JsonTime(a.loudestNightHour->start) +
               ", \"laeq\": " + JsonOpt(a.loudestNightHour->level.laeq) + '}';
    else
        out += "null";
    out += ",\n \"lex8h\": ";
    if (a.exposure && a.exposure->lex8h) {
        const ExposureResult& e = *a.exposure;
        out += "{\"value\": " + JsonNumber(*e.rounded) +
               ", \"value_exact\": " + JsonNumber(*e.lex8h) +
               ", \"lower_action\": " + Bool(e.lowerAction) +
               ", \"upper_action\": " + Bool(e.upperAction) +
               ", \"uncertainty_db\": " + JsonNumber(e.uncertaintyDb) +
               ", \"lower_action_within_uncertainty\": " + Bool(e.lowerWithin) +
               ", \"upper_action_within_uncertainty\": " + Bool(e.upperWithin) +
               ",\n  \"qualification\": " + JsonTextOrNull(e.qualification) +
               ", \"warnings\": " + JsonTexts(e.warnings) + '}';
    } else {
        out += "null";
    }
    out += ",\n \"lr\": ";
    if (a.rating && a.rating->lr) {
        const RatingResult& r = *a.rating;
        out += "{\"value\": " + JsonLevel(*r.lr) + ", \"value_exact\": " + JsonNumber(*r.lr) +
               ", \"compared\": " + JsonLevel(*r.compared) +
               ", \"compared_exact\": " + JsonNumber(*r.compared) +
               ", \"rounded\": " + QByteArray::number(*r.rounded) +
               ", \"limit\": " + QByteArray::number(r.limit) +
               ", \"exceeded\": " + Bool(r.exceeded) +
               ",\n  \"day_type\": " + JsonTextOrNull(r.dayType) +
               ", \"not_on_loudest_night_hour\": " + Bool(r.offLoudestNightHour) +
               ", \"qualification\": " + JsonTextOrNull(r.qualification) +
               ", \"warnings\": " + JsonTexts(r.warnings) + '}';
    } else {
        out += "null";
    }
    return out + "}\n";
}

}  // namespace kelvarn
