// The document's view, what every face shows: made once per change, carrying the figures
// without the marked time to the export as to the window's table; and the protocol a read-out
// or a take-over brings, and the result texts every face shares.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "document/ArrivalProtocol.h"
#include "document/MeasurementDocument.h"
#include "document/ProtocolEdits.h"
#include "document/ReportSummary.h"
#include "document/ResultTexts.h"
#include "eval_records.h"
#include "files/Export.h"

using namespace kelvarn;
using namespace kelvarn::testing;

namespace {

uint8_t Byte(double level) {
    return uint8_t(LevelToSample(level));
}

// Program B, 60 ms: 30 s at 50 dB(A), then 30 s at 80 dB(A) (a lorry).
MeasurementRecord Lorry() {
    return *ProgramRecord(2, [](int, int p) { return Byte(p <= 500 ? 50.0 : 80.0); });
}

ProtocolMarker LorryMarker() {
    ProtocolMarker mk;
    mk.fromS = 30;
    mk.toS = 60;
    mk.text = "Lkw";
    return mk;
}

QStringList Rows(const TableText& t) {
    QStringList rows;
    for (int r = 0; r < t.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.Cols(); ++c) cells << t.Cell(c, r).trimmed();
        rows << cells.join(';');
    }
    return rows;
}

}  // namespace

TEST(DocumentView, TheFiguresWithoutTheMarkedTimeReachTheTableAndTheExportAlike) {
    const NumberFormat fmt = GermanFormat();
    MeasurementDocument doc;
    ViewOptions options;
    options.eval.fmt = fmt;
    doc.SetViewOptions(options);
    doc.TakeOver(Lorry(), {}, QDateTime());
    EXPECT_EQ(doc.View().evaluation.figuresTable.Rows(), 2);

    ASSERT_TRUE(AddMarker(doc, LorryMarker()).Ok());
    const DocumentView& view = doc.View();
    const QStringList table = Rows(view.evaluation.figuresTable);
    ASSERT_EQ(table.size(), 3);
    EXPECT_TRUE(table[2].startsWith("1 ohne Fremdgeräusch;500;30,000;50,0;50,0;50,0"))
        << table[2].toStdString();
    EXPECT_EQ(view.FiguresTableIn(fmt), view.evaluation.figuresTable);

    // The CSV's figures are the table's rows, in its order.
    const QStringList csv = QString::fromUtf8(ExportCsv(view.figures, fmt, &doc.Protocol(), 60,
                                                        view.withoutForeignNoise))
                                .split("\r\n");
    const qsizetype at = csv.indexOf(table[0]);
    ASSERT_GE(at, 0);
    EXPECT_EQ(csv.mid(at, 3), table);
    // The JSON carries them beside the measurement's own.
    const QJsonObject json =
        QJsonDocument::fromJson(ExportJson("l.dba", doc.Record(), view.figures, &doc.Protocol(),
                                           view.withoutForeignNoise))
            .object();
    const QJsonObject m1 = json["measurements"].toArray()[0].toObject();
    EXPECT_EQ(m1["figures"].toObject()["lmax"].toDouble(), 80.0);
    EXPECT_EQ(m1["figures_without_foreign_noise"].toObject()["lmax"].toDouble(), 50.0);
    EXPECT_EQ(m1["figures_without_foreign_noise"].toObject()["n"].toInt(), 500);

    // Taken away again, the row goes with it.
    ASSERT_TRUE(RemoveMarker(doc, 0).Ok());
    EXPECT_EQ(doc.View().evaluation.figuresTable.Rows(), 2);
    EXPECT_FALSE(doc.View().withoutForeignNoise[0]);
    QLocale::setDefault(QLocale::c());
}

TEST(DocumentView, AReadOutGetsTheLatestPossibleStartsAndATakeOverThePcStart) {
    const QDateTime now(QDate(2026, 6, 10), QTime(12, 0), QTimeZone(7200));
    const MeasurementRecord rec = Lorry();
    // Without a question to ask, a remembered timed start is never taken.
    const MeasurementProtocol read = ReadOutProtocol(rec, now, {});
    ASSERT_EQ(read.starts.size(), 1u);
    EXPECT_EQ(read.starts[0].source, StartSource::kGeschaetzt);
    EXPECT_EQ(read.starts[0].start, now.addSecs(-60));

    MeasurementProtocol before;
    before.site = "Hof";
    before.markers = {LorryMarker()};
    before.SetStart(1, now.addDays(-1), StartSource::kEingegeben);
    const MeasurementProtocol taken = TakeOverProtocol(before, now);
    EXPECT_EQ(taken.site, "Hof");
    EXPECT_TRUE(taken.markers.empty());
    ASSERT_EQ(taken.starts.size(), 1u);
    EXPECT_EQ(taken.starts[0].source, StartSource::kPcStart);
    EXPECT_EQ(taken.starts[0].start, now);
    EXPECT_TRUE(TakeOverProtocol(before, QDateTime()).starts.empty());
}

TEST(ResultTexts, TheCalibrationLineAndTheLeftOutLines) {
    const NumberFormat de(QLatin1Char(','));
    struct Case {
        std::optional<double> reference, before, after;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {{}, {}, {}, {"Kalibrierung: nicht angegeben"}},
        {94.0,
         94.1,
         93.9,
         {"Kalibrierung: Kalibrator 94,0 dB, vorher 94,1 dB, nachher 93,9 dB, Abweichung -0,2 dB"}},
        {{},
         94.0,
         94.7,
         {"Kalibrierung: Kalibrator -, vorher 94,0 dB, nachher 94,7 dB, Abweichung 0,7 dB",
          "Kalibrierabweichung über 0,5 dB"}},
        {{}, 94.0, {}, {"Kalibrierung: Kalibrator -, vorher 94,0 dB, nachher -"}},
    };
    for (const Case& c : cases) {
        ProtocolCalibration cal;
        cal.referenceDb = c.reference;
        cal.beforeDb = c.before;
        cal.afterDb = c.after;
        EXPECT_EQ(CalibrationLines(cal, de), c.lines);
    }
    MeasurementProtocol p;
    EXPECT_TRUE(LeftOutLines(p, de).isEmpty());
    ProtocolMarker event = LorryMarker();
    event.kind = MarkerKind::kEreignis;
    p.markers = {event, LorryMarker()};
    EXPECT_EQ(LeftOutLines(p, de),
              QStringList({"Als Fremdgeräusch ausgelassen:", "Messung 1: 30,0–60,0 s (Lkw)"}));
}

// The clock the view gives its times in: the preferred zone where it gives every start the
// offset the protocol stored, else the first start's stored offset as a fixed zone.
TEST(DocumentView, TheClockZoneKeepsTheStoredOffsetOfTheStarts) {
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone utc = QTimeZone::utc();
    const QDateTime summer = QDateTime::fromString("2026-06-10T22:30:00+02:00", Qt::ISODate);
    const QDateTime winter = QDateTime::fromString("2026-01-10T22:30:00+01:00", Qt::ISODate);
    const QDateTime london = QDateTime::fromString("2026-06-10T22:30:00+01:00", Qt::ISODate);
    struct Case {
        std::vector<QDateTime> starts;
        QTimeZone preferred;
        QByteArray zone;  // the id of the zone chosen
    };
    const std::vector<Case> cases = {
        {{}, berlin, "Europe/Berlin"},                // no start: the preferred
        {{summer}, berlin, "Europe/Berlin"},          // it fits
        {{summer, winter}, berlin, "Europe/Berlin"},  // each by its own date
        {{summer}, utc, "UTC+02"},                    // the process elsewhere
        {{summer, london}, berlin, "UTC+02"},         // one that does not fit
        {{london}, QTimeZone("Europe/London"), "Europe/London"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        MeasurementProtocol p;
        for (size_t m = 0; m < cases[i].starts.size(); ++m)
            p.SetStart(int(m) + 1, cases[i].starts[m], StartSource::kEingegeben);
        EXPECT_EQ(ClockZone(p, cases[i].preferred).id(), cases[i].zone) << i;
    }

    // The view of a start entered at 22:30 +02:00, made in a process at UTC, reads 22:30 in
    // its hours and its measurement, as it was entered.
    MeasurementProtocol p;
    p.SetStart(1, summer, StartSource::kEingegeben);
    ViewOptions options;
    options.zone = utc;
    const DocumentView view = MakeView(Lorry(), p, options);
    ASSERT_TRUE(view.assessment.hours);
    EXPECT_EQ(view.assessment.measurements[0].start.time(), QTime(22, 30));
    EXPECT_EQ(view.assessment.measurements[0].start.offsetFromUtc(), 7200);
    EXPECT_EQ(view.assessment.hours->front().start.time(), QTime(22, 0));
}

// Where the start is known, markers and left-out ranges read as times of day in the view's
// zone, the start and end of each measurement too.
TEST(ResultTexts, MarkersAndStartsAreTimesOfDayWhereTheStartIsKnown) {
    const NumberFormat de(QLatin1Char(','));
    MeasurementProtocol p;
    p.SetStart(1, QDateTime::fromString("2026-06-10T22:30:00+02:00", Qt::ISODate),
               StartSource::kGeschaetzt);
    ProtocolMarker event = LorryMarker();
    event.kind = MarkerKind::kEreignis;
    event.fromS = 10.5;
    event.toS = 12;
    event.text = "Tür";
    p.markers = {LorryMarker(), event};
    ViewOptions options;
    options.zone = QTimeZone::utc();
    const DocumentView view = MakeView(Lorry(), p, options);
    EXPECT_EQ(LeftOutLines(p, view.assessment, de),
              QStringList({"Als Fremdgeräusch ausgelassen:",
                           "Messung 1: 10.06.2026 22:30:30 bis 22:31:00 +02:00 (Lkw)"}));
    const QStringList lines = ProtocolReportLines(view, p, 60, de);
    for (const char* line :
         {"Messung 1: Beginn spätestens 10.06.2026 22:30:00 +02:00, Ende spätestens 10.06.2026 "
          "22:31:00 +02:00 (geschätzt)",
          "Marke: Messung 1, 10.06.2026 22:30:30 bis 22:31:00 +02:00, Fremdgeräusch (in den "
          "Kennwerten ohne Fremdgeräusch ausgelassen): Lkw",
          "Marke: Messung 1, 10.06.2026 22:30:10,5 bis 22:30:12 +02:00, Ereignis: Tür"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n"
                                                             << lines.join('\n').toStdString();
    for (const QString& line : lines) EXPECT_FALSE(line.contains(" s bis ")) << line.toStdString();
}

// The verdicts in brief, as the summary and any face that shows them in brief give them: value,
// limit, verdict, qualification and warnings in one place.
TEST(ReportSummary, EachVerdictWithItsValueLimitAndQualification) {
    const NumberFormat de(QLatin1Char(','));
    ExposureResult e;
    e.lex8h = 79.94;
    e.rounded = 79.9;
    e.verdict = {"Unterer Auslösewert 80 dB(A) nicht überschritten",
                 "Oberer Auslösewert 85 dB(A) nicht erreicht"};
    RatingResult r;
    r.lr = 54.9;
    r.compared = 54.9;
    r.rounded = 55;
    r.limit = 55;
    r.verdict = "Immissionsrichtwert orientierend eingehalten";
    r.dayType = "Werktag";
    TaLaermInput ta;
    ta.period = RatingPeriod::Tag;
    AssessmentInput in;
    struct Case {
        std::optional<ExposureResult> exposure;
        std::optional<RatingResult> rating;
        QString qualification;
        QStringList warnings;
        QStringList lines;
    };
    const QString lex =
        "LEX,8h = 79,9 dB(A), Auslösewerte 80 und 85 dB(A): Unterer Auslösewert "
        "80 dB(A) nicht überschritten; Oberer Auslösewert 85 dB(A) nicht erreicht";
    const QString lr =
        "Lr = 54,9 dB(A), Immissionsrichtwert 55 dB(A) (Tag, Werktag): "
        "Immissionsrichtwert orientierend eingehalten";
    const std::vector<Case> cases = {
        {{},
         {},
         {},
         {},
         {"nicht beurteilt: weder Tätigkeiten (LEX,8h) noch Teilzeiten (TA Lärm) angegeben"}},
        {e, {}, {}, {}, {lex}},
        {e, r, {}, {}, {lex, lr}},
        {e,
         r,
         "Kalibrierabweichung 0,7 dB: nicht belastbar",
         {"lauteste Nachtstunde 02:00"},
         {lex + "; Kalibrierabweichung 0,7 dB: nicht belastbar",
          "Warnung: lauteste Nachtstunde 02:00",
          lr + "; Kalibrierabweichung 0,7 dB: nicht belastbar",
          "Warnung: lauteste Nachtstunde 02:00"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Assessment a;
        a.exposure = cases[i].exposure;
        a.rating = cases[i].rating;
        in.taLaerm.reset();
        if (a.exposure) {
            a.exposure->qualification = cases[i].qualification;
            a.exposure->warnings = cases[i].warnings;
        }
        if (a.rating) {
            in.taLaerm = ta;
            a.rating->qualification = cases[i].qualification;
            a.rating->warnings = cases[i].warnings;
        }
        EXPECT_EQ(VerdictLines(a, in, de), cases[i].lines) << i;
    }
    // No result: why.
    Assessment none;
    none.exposure = ExposureResult{};
    none.exposure->reason = "keine gemessene Zeit";
    EXPECT_EQ(VerdictLines(none, AssessmentInput{}, de),
              QStringList{"LEX,8h: nicht berechnet: keine gemessene Zeit"});
}

// The summary's fields: the protocol's where filled in, else the settings'; every caption
// stands, also with nothing to say.
TEST(ReportSummary, TheProtocolNamesTheClientAndSignerElseTheSettings) {
    const NumberFormat de(QLatin1Char(','));
    ReportHead settings;
    settings.client = "Stadt Kiel";
    settings.orderRef = "A-1";
    settings.signer = "Eva Nord";
    settings.signerRole = "Sachverständige";
    MeasurementProtocol p;
    p.orderRef = "B-7";
    p.signerRole = "Messtechnikerin";
    const ReportParties parties = PartiesOf(p, settings);
    EXPECT_EQ(parties.client, "Stadt Kiel");
    EXPECT_EQ(parties.orderRef, "B-7");
    EXPECT_EQ(parties.signer, "Eva Nord");
    EXPECT_EQ(parties.signerRole, "Messtechnikerin");

    const DocumentView bare = MakeView(Lorry(), p, ViewOptions{});
    const std::vector<SummaryLine> empty =
        SummaryLines(bare, p, PartiesOf(p, ReportHead{}), QDate(2026, 6, 12), 60, de);
    QStringList captions;
    for (const SummaryLine& l : empty)
        if (!l.caption.isEmpty()) captions << l.caption;
    EXPECT_EQ(captions, (QStringList{"Gemessen", "Messort", "Messzeitraum", "Messende(r)",
                                     "Auftraggeber", "Auftragsnummer", "Ergebnis", "Berichtsdatum",
                                     "Unterzeichner(in)", "Funktion"}));
    EXPECT_EQ(empty[0].text, "A-bewerteter Schalldruckpegel, 1 Messung, Messdauer 0:01:00");
    EXPECT_EQ(empty[2].text, "Beginn nicht bekannt");
    EXPECT_EQ(empty[4].text, "");
    EXPECT_EQ(empty.back().text, "Messtechnikerin");

    p.site = "Hof";
    p.SetStart(1, QDateTime::fromString("2026-06-10T22:30:00+02:00", Qt::ISODate),
               StartSource::kEingegeben);
    ViewOptions utc;
    utc.zone = QTimeZone::utc();
    const DocumentView view = MakeView(Lorry(), p, utc);
    const std::vector<SummaryLine> lines =
        SummaryLines(view, p, parties, QDate(2026, 6, 12), 60, de);
    EXPECT_EQ(lines[1].text, "Hof");
    EXPECT_EQ(lines[2].text, "10.06.2026 22:30:00 +02:00 bis 10.06.2026 22:31:00 +02:00");
    EXPECT_EQ(lines[4].text, "Stadt Kiel");
    const auto date = std::find_if(lines.begin(), lines.end(), [](const SummaryLine& l) {
        return l.caption == "Berichtsdatum";
    });
    ASSERT_NE(date, lines.end());
    EXPECT_EQ(date->text, "12.06.2026");
}
