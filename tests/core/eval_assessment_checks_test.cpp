// The assessment checks its inputs against the measurement: each rule as a table of cases,
// with the times worked out by hand in Europe/Berlin (10 June 2026 is a Wednesday, 14 June a
// Sunday).

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "eval/Assessment.h"
#include "eval/AssessmentSetup.h"
#include "eval/AssessmentText.h"
#include "eval_records.h"

using namespace kelvarn;

namespace {

const QTimeZone& Berlin() {
    static const QTimeZone z("Europe/Berlin");
    return z;
}

QDateTime At(int d, int h, int mi = 0) {
    return QDateTime(QDate(2026, 6, d), QTime(h, mi), Berlin());
}

// One measurement of minute samples from start: level(k) for sample k.
AssessmentInput Minutes(const QDateTime& start, int n, double (*level)(int)) {
    AssessedMeasurement m;
    m.number = 1;
    m.start = start;
    m.intervalS = 60;
    for (int k = 0; k < n; ++k) m.levels.push_back(level(k));
    AssessmentInput in;
    in.zone = Berlin();
    in.measurements.push_back(m);
    return in;
}

double Fifty(int) {
    return 50.0;
}

QString Joined(const QStringList& l) {
    return l.join(QStringLiteral(" | "));
}

}  // namespace

// KR against the rest periods of the day the part lies in: ticked outside them, missing inside
// them, or a part only partly in them; each named with its share, the day type beside.
TEST(AssessmentChecks, RestPeriodSurchargeAgainstTheClock) {
    struct Case {
        const char* what;
        QDateTime from;
        int minutes;
        bool kr, holiday;
        const char* warning;  // part of the one warning expected, or empty for none
        const char* dayType;
    };
    const Case cases[] = {
        {"KR in the evening rest period", At(10, 20), 120, true, false, "", "Werktag"},
        {"KR missing in the evening", At(10, 20), 120, false, false,
         "Teilzeit 1: 100 % in den Ruhezeiten, KR fehlt", "Werktag"},
        {"KR ticked on 07-20 h", At(10, 7), 13 * 60, true, false,
         "Teilzeit 1: KR angesetzt, aber 0 % in den Ruhezeiten", "Werktag"},
        {"no KR on 07-20 h", At(10, 7), 13 * 60, false, false, "", "Werktag"},
        {"19-21 h half in it", At(10, 19), 120, true, false,
         "Teilzeit 1: 50 % in den Ruhezeiten; für KR eine eigene Teilzeit", "Werktag"},
        {"Sunday 13-15 h", At(14, 13), 120, true, false, "", "Sonn- oder Feiertag"},
        {"Sunday 13-15 h without KR", At(14, 13), 120, false, false, "KR fehlt",
         "Sonn- oder Feiertag"},
        {"holiday on a Wednesday 08-09 h", At(10, 8), 60, true, true, "", "Sonn- oder Feiertag"},
        {"Wednesday 08-09 h", At(10, 8), 60, true, false, "KR angesetzt, aber 0 %", "Werktag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssessmentInput in = Minutes(c.from, c.minutes, Fifty);
        TaLaermInput t;
        t.holiday = c.holiday;
        t.parts = {{{1, std::nullopt, std::nullopt}, c.minutes / 60.0, 0, 0, c.kr}};
        in.taLaerm = t;
        const RatingResult r = *Assess(in).rating;
        EXPECT_EQ(r.dayType, c.dayType);
        if (*c.warning) {
            ASSERT_EQ(r.warnings.size(), 1) << Joined(r.warnings).toStdString();
            EXPECT_TRUE(r.warnings[0].startsWith(QString::fromUtf8(c.warning)) ||
                        r.warnings[0].contains(QString::fromUtf8(c.warning)))
                << r.warnings[0].toStdString();
        } else {
            EXPECT_TRUE(r.warnings.isEmpty()) << Joined(r.warnings).toStdString();
        }
    }

    // Where rest periods do not count (a Gewerbegebiet, the night) nothing is said about them,
    // and without a start neither the share nor the day type is known.
    AssessmentInput gewerbe = Minutes(At(10, 20), 60, Fifty);
    TaLaermInput t;
    t.area = AreaType::Gewerbe;
    t.parts = {{{1, std::nullopt, std::nullopt}, 1, 0, 0, false}};
    gewerbe.taLaerm = t;
    EXPECT_TRUE(Assess(gewerbe).rating->warnings.isEmpty());
    AssessmentInput noStart = Minutes(QDateTime(), 60, Fifty);
    t.area = AreaType::Wa;
    t.parts[0].kr = true;
    noStart.taLaerm = t;
    const RatingResult unknown = *Assess(noStart).rating;
    EXPECT_TRUE(unknown.dayType.isEmpty());
    EXPECT_FALSE(Joined(unknown.warnings).contains("Ruhezeiten"));
}

// The KR example of a working day: ticked on 07-20 h and not on 20-22 h gives 58,6 dB(A) and
// "überschritten"; the right assignment gives 54,9 and "eingehalten". Both are rated as given,
// only the wrong one is warned.
//   wrong: 10 lg[(13·10^5.5 + 2·10^5.4) / 16] = 58.6,  right: 10 lg[(13·10^4.9 + 2·10^6.0)/16]
TEST(AssessmentChecks, RestPeriodExampleOfTheWorkingDay) {
    AssessmentInput in =
        Minutes(At(10, 7), 15 * 60, [](int k) { return k < 13 * 60 ? 49.0 : 54.0; });
    TaLaermInput t;
    t.parts = {{{1, 0.0, 13 * 3600.0}, 13, 0, 0, true},
               {{1, 13 * 3600.0, std::nullopt}, 2, 0, 0, false}};
    in.taLaerm = t;
    const RatingResult wrong = *Assess(in).rating;
    EXPECT_NEAR(*wrong.lr, 10 * std::log10((13 * std::pow(10, 5.5) + 2 * std::pow(10, 5.4)) / 16),
                1e-9);
    EXPECT_EQ(Joined(wrong.warnings),
              "Teilzeit 1: KR angesetzt, aber 0 % in den Ruhezeiten | Teilzeit 2: 100 % in den "
              "Ruhezeiten, KR fehlt");
    t.parts[0].kr = false;
    t.parts[1].kr = true;
    in.taLaerm = t;
    const RatingResult right = *Assess(in).rating;
    EXPECT_NEAR(*right.lr, 10 * std::log10((13 * std::pow(10, 4.9) + 2 * std::pow(10, 6.0)) / 16),
                1e-9);
    EXPECT_TRUE(right.warnings.isEmpty()) << Joined(right.warnings).toStdString();
}

// A night rating on parts that are not the loudest whole night hour: warned with that hour and
// its level, and the verdict says so; on the loudest hour nothing is said.
TEST(AssessmentChecks, NightPartAgainstTheLoudestNightHour) {
    // 22:00 to 04:00; 02:00-03:00 is the loudest at 48 dB, the rest at 35 dB.
    const auto level = [](int k) { return k >= 240 && k < 300 ? 48.0 : 35.0; };
    struct Case {
        const char* what;
        double fromS, toS;
        bool off;
    };
    const Case cases[] = {
        {"23-24 h", 3600, 7200, true},
        {"02-03 h", 4 * 3600, 5 * 3600, false},
        {"the second half of the loudest hour", 4.5 * 3600, 5 * 3600, false},
        {"01:30-02:30", 3.5 * 3600, 4.5 * 3600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssessmentInput in = Minutes(At(10, 22), 360, level);
        TaLaermInput t;
        t.period = RatingPeriod::Nacht;
        t.parts = {{{1, c.fromS, c.toS}, 1, 0, 0, false}};
        in.taLaerm = t;
        const Assessment a = Assess(in);
        ASSERT_TRUE(a.loudestNightHour);
        const RatingResult& r = *a.rating;
        EXPECT_EQ(r.offLoudestNightHour, c.off);
        const QString w = Joined(r.warnings);
        if (c.off) {
            EXPECT_TRUE(
                w.contains("nicht in der lautesten vollen Nachtstunde: die war 11.06.2026 "
                           "02:00–03:00 Uhr mit LAeq 48,0 dB(A)"))
                << w.toStdString();
            EXPECT_TRUE(r.verdict.endsWith("(nicht auf der lautesten Nachtstunde beurteilt)"));
        } else {
            EXPECT_TRUE(w.isEmpty()) << w.toStdString();
            EXPECT_FALSE(r.verdict.contains("nicht auf der lautesten"));
        }
    }
    // The 35 dB hour passes a 40 dB limit by itself; the report's heading follows the check.
    AssessmentInput in = Minutes(At(10, 22), 360, level);
    TaLaermInput t;
    t.period = RatingPeriod::Nacht;
    t.parts = {{{1, 3600.0, 7200.0}, 1, 0, 0, false}};
    in.taLaerm = t;
    const Assessment a = Assess(in);
    EXPECT_FALSE(a.rating->exceeded);
    const QString head = RatingInputLine(*a.rating, t, NumberFormat(QLatin1Char(',')));
    EXPECT_TRUE(head.contains("nicht die lauteste Nachtstunde")) << head.toStdString();

    // No whole night hour measured: the check cannot be made and says so.
    AssessmentInput shortNight = Minutes(At(10, 22, 30), 30, Fifty);
    shortNight.taLaerm = t;
    shortNight.taLaerm->parts = {{{1, std::nullopt, std::nullopt}, 1, 0, 0, false}};
    EXPECT_TRUE(Joined(Assess(shortNight).rating->warnings).contains("nicht prüfbar"));
}

// LEX,8h against the action values with the uncertainty ΔL: an action value within
// LEX,8h ± ΔL that the value does not pass counts as exceeded; class 1 (0 dB) decides by the
// value. A constant level over 8 h gives LEX,8h = that level.
TEST(AssessmentChecks, ActionValuesWithinTheUncertainty) {
    struct Case {
        double level;
        std::optional<double> u;
        bool lowerWithin, upperWithin;
        const char* lower;
        const char* upper;
    };
    const char* within80 =
        "Unterer Auslösewert 80 dB(A) liegt innerhalb der Messunsicherheit am "
        "Auslösewert: als überschritten zu behandeln";
    const char* within85 =
        "Oberer Auslösewert 85 dB(A) liegt innerhalb der Messunsicherheit am "
        "Auslösewert: als überschritten zu behandeln";
    const Case cases[] = {
        {79.9, std::nullopt, true, true, within80, within85},
        {79.9, 0.0, false, false, "Unterer Auslösewert 80 dB(A) nicht überschritten",
         "Oberer Auslösewert 85 dB(A) nicht erreicht"},
        {76.9, 3.0, false, false, "Unterer Auslösewert 80 dB(A) nicht überschritten",
         "Oberer Auslösewert 85 dB(A) nicht erreicht"},
        {77.0, 3.0, true, false, within80, "Oberer Auslösewert 85 dB(A) nicht erreicht"},
        {82.0, 3.0, false, true, "Unterer Auslösewert 80 dB(A) überschritten", within85},
        {73.9, std::nullopt, false, false, "Unterer Auslösewert 80 dB(A) nicht überschritten",
         "Oberer Auslösewert 85 dB(A) nicht erreicht"},
        {86.0, std::nullopt, false, false, "Unterer Auslösewert 80 dB(A) überschritten",
         "Oberer Auslösewert 85 dB(A) erreicht"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        AssessedMeasurement m;
        m.number = 1;
        m.intervalS = 1;
        m.levels.assign(10, c.level);
        AssessmentInput in;
        in.zone = Berlin();
        in.measurements = {m};
        in.tasks = {{{1, std::nullopt, std::nullopt}, 8}};
        in.uncertaintyDb = c.u;
        const ExposureResult e = *Assess(in).exposure;
        EXPECT_EQ(e.uncertaintyDb, c.u.value_or(6.0));
        EXPECT_EQ(e.lowerWithin, c.lowerWithin);
        EXPECT_EQ(e.upperWithin, c.upperWithin);
        EXPECT_EQ(e.verdict, QStringList({QString::fromUtf8(c.lower), QString::fromUtf8(c.upper)}));
    }
}

// The uncertainty and its source stand with the result; the cell's own figure says it is the
// figure for an instrument below class 2, an entered one names its class.
TEST(AssessmentChecks, UncertaintyIsNamedWithItsSource) {
    const NumberFormat de(QLatin1Char(','));
    AssessmentInput in = Minutes(QDateTime(), 10, [](int) { return 79.9; });
    in.tasks = {{{1, std::nullopt, std::nullopt}, 8}};
    const QString cell = ExposureResultLines(*Assess(in).exposure, de).join('\n');
    EXPECT_TRUE(cell.contains(
        "Messunsicherheit beim Vergleich mit den Auslösewerten: ΔL = 6 dB (Genauigkeitsklasse 3 "
        "nach TRLV Lärm Teil 2, Tab. 3; Vorgabe für die Zelle als Messgerät unterhalb Klasse 2); "
        "ein Auslösewert zwischen LEX,8h − ΔL und LEX,8h + ΔL gilt als überschritten."))
        << cell.toStdString();
    in.uncertaintyDb = 3;
    const QString entered = ExposureResultLines(*Assess(in).exposure, de).join('\n');
    EXPECT_TRUE(entered.contains("ΔL = 3 dB (Genauigkeitsklasse 2 nach TRLV Lärm Teil 2, Tab. 3)"))
        << entered.toStdString();
    in.uncertaintyDb = 1.5;
    EXPECT_TRUE(ExposureResultLines(*Assess(in).exposure, de)
                    .join('\n')
                    .contains("ΔL = 1,5 dB (angegeben)"));
}

// A calibration drift over 0,5 dB qualifies every verdict of the measurement in its own line,
// and the Messabschlag on the cell is noted; the JSON carries both. The protocol's readings are
// taken by the setup, so every face that sets up the assessment gets them.
TEST(AssessmentChecks, CalibrationDriftAndMessabschlagQualifyTheVerdicts) {
    // Program row 1 at a constant sample byte; the levels do not matter here.
    const auto rec = kelvarn::testing::ProgramRecord(1, kelvarn::testing::Constant(150));
    MeasurementProtocol p;
    p.SetStart(1, At(10, 8), StartSource::kEingegeben);
    p.calibration.referenceDb = 94.0;
    p.calibration.beforeDb = 94.0;
    p.calibration.afterDb = 94.7;
    p.workplace = WorkplaceInput{.tasks = {{{1, std::nullopt, std::nullopt}, 8}}};
    TaLaermInput t;
    t.messabschlag = true;
    t.parts = {{{1, std::nullopt, std::nullopt}, 16, 0, 0, false}};
    p.taLaerm = t;
    const AssessmentSetup setup = SetUpAssessment(*rec, p, Berlin());
    ASSERT_TRUE(setup.input.flaggedDriftDb);
    const Assessment a = Assess(setup.input);
    const NumberFormat de(QLatin1Char(','));
    const QString q = "; Kalibrierabweichung 0,7 dB: nicht belastbar";
    const QStringList lex = ExposureResultLines(*a.exposure, de);
    ASSERT_GE(lex.size(), 3);
    EXPECT_TRUE(lex[1].endsWith(q)) << lex[1].toStdString();
    EXPECT_TRUE(lex[2].endsWith(q)) << lex[2].toStdString();
    const QStringList lr = RatingResultLines(*a.rating, t, de);
    ASSERT_GE(lr.size(), 3);
    EXPECT_TRUE(lr[1].startsWith("gerundet ") && lr[1].endsWith(q)) << lr[1].toStdString();
    EXPECT_TRUE(
        lr.join('\n').contains("Warnung: Messabschlag 3 dB nach Nr. 6.9 gilt für "
                               "Überwachungsmessungen mit Messgeräten der Klasse 1"));

    const QJsonObject j = QJsonDocument::fromJson(AssessmentJson("a.dba", a)).object();
    ASSERT_FALSE(j.isEmpty());
    const QJsonObject jl = j["lr"].toObject(), je = j["lex8h"].toObject();
    EXPECT_EQ(jl["qualification"].toString(), "Kalibrierabweichung 0,7 dB: nicht belastbar");
    EXPECT_EQ(je["qualification"].toString(), "Kalibrierabweichung 0,7 dB: nicht belastbar");
    ASSERT_EQ(jl["warnings"].toArray().size(), 1);
    EXPECT_TRUE(jl["warnings"].toArray()[0].toString().startsWith("Messabschlag"));
    EXPECT_TRUE(je["warnings"].isArray());
    EXPECT_EQ(jl["day_type"].toString(), "Werktag");
    EXPECT_EQ(je["uncertainty_db"].toDouble(), 6);

    // Within the tolerance nothing is qualified.
    p.calibration.afterDb = 94.5;
    const Assessment kept = Assess(SetUpAssessment(*rec, p, Berlin()).input);
    EXPECT_TRUE(kept.rating->qualification.isEmpty());
    EXPECT_TRUE(QJsonDocument::fromJson(AssessmentJson("a.dba", kept))
                    .object()["lr"]
                    .toObject()["qualification"]
                    .isNull());
}
