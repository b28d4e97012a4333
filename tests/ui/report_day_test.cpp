// A 24 h measurement with a known start, two markers, a calibration drift of 0,7 dB, a working
// day's LEX,8h and a TA Lärm rating by day and by night, made into reports and read page by page
// as a client or an authority would read them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimeZone>

#include "data/Protocol.h"
#include "document/MeasurementDocument.h"
#include "eval_records.h"
#include "output/Report.h"
#include "output_support.h"

using namespace kelvarn;
using namespace kelvarn::testing;

namespace {

// Program F: 6000 levels 14,4 s apart, from 22:30: 45 dB(A) by night, 58 dB(A) by day.
MeasurementRecord Day() {
    return *ProgramRecord(6, [](int, int p) {
        const double hour = std::fmod(22.5 + (p - 1) * 14.4 / 3600.0, 24.0);
        return uint8_t(LevelToSample(hour >= 22 || hour < 6 ? 45.0 : 58.0));
    });
}

const QDateTime kStart = QDateTime::fromString("2026-06-10T22:30:00+02:00", Qt::ISODate);

MeasurementProtocol DayProtocol(RatingPeriod period) {
    MeasurementProtocol p;
    p.SetStart(1, kStart, StartSource::kEingegeben);
    p.site = "Hafenstraße 12, Kiel";
    p.operator_ = "Jan Ost";
    p.instrument = "Zelle 17";
    p.purpose = "Lärm der Werkstatt am Wohnhaus";
    p.client = "Stadtwerke Kiel";
    p.orderRef = "SW-2026-117";
    p.calibration = {94.0, 94.0, 94.7, {}};
    // The markers as the issue found them: seconds from the start.
    p.markers.push_back({1, 28741.6, 35927.0, MarkerKind::kFremdgeraeusch, "Rasenmäher", {}});
    p.markers.push_back({1, 3600, 3700, MarkerKind::kEreignis, "Zug", {}});
    WorkplaceInput work;
    work.tasks.push_back({{1, 34200.0, 63000.0}, 8, "Schleifen", {}});  // 08:00-16:00
    p.workplace = work;
    TaLaermInput ta;
    ta.area = AreaType::Wa;
    ta.period = period;
    if (period == RatingPeriod::Tag) {
        ta.parts.push_back({{1, 27000.0, 30600.0}, 1, 0, 0, true, {}});    // 06-07
        ta.parts.push_back({{1, 30600.0, 77400.0}, 13, 0, 0, false, {}});  // 07-20
        ta.parts.push_back({{1, 77400.0, 84600.0}, 2, 0, 0, true, {}});    // 20-22
    } else {
        ta.parts.push_back({{1, 1800.0, 5400.0}, 1, 0, 0, false, {}});  // 23-24
    }
    p.taLaerm = ta;
    return p;
}

QString PageText(const QString& pdf, int page) {
    return RunTool("pdftotext",
                   {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
}

const QStringList kHeadings = {"Zusammenfassung",
                               "Beschreibung",
                               "Messprotokoll",
                               "Kennwerte",
                               "Beurteilung",
                               "Stunden (Ortszeit)",
                               "Zeiträume, Lden, lauteste Nachtstunde",
                               "Arbeitsplatz (LEX,8h)",
                               "TA Lärm (Beurteilungspegel Lr)"};

// Times as seconds from the start, in any of the forms the report once used.
const QRegularExpression kSecondsFromStart(
    QStringLiteral("\\[s\\]|\\[h\\]|\\[min\\]|\\d+(,\\d+)?\\s*[–-]\\s*(\\d+(,\\d+)?|Ende)\\s*s\\b|"
                   "\\d+(,\\d+)? s bis|bis \\d+(,\\d+)? s\\b|erfasst [\\d,]+ s\\b"));

}  // namespace

class ReportDayTest : public ::testing::TestWithParam<RatingPeriod> {
protected:
    QTemporaryDir dir;
};

TEST_P(ReportDayTest, EveryItemOfTheReportIsThereAndNoTimeIsSecondsFromTheStart) {
    const RatingPeriod period = GetParam();
    const MeasurementRecord rec = Day();
    const MeasurementProtocol protocol = DayProtocol(period);
    QTextDocument placeholder;
    placeholder.setPlainText(DescriptionPlaceholder());
    ReportContent content;
    content.fileName = "TAG.DBA";
    content.fileDate = QDateTime(QDate(2026, 6, 11), QTime(23, 59));
    content.reportDate = QDate(2026, 6, 12);
    content.description = &placeholder;
    content.protocol = &protocol;
    content.zone = QTimeZone::utc();  // the process runs elsewhere than the measurement
    content.head.company = "Schallmessdienst Nord GmbH";
    content.head.signer = "Eva Nord";
    content.head.signerRole = "Sachverständige";
    // By day as the window's time-of-day view shows the level chart, by night without it.
    content.timeOfDay = period == RatingPeriod::Tag;
    const QString name = period == RatingPeriod::Tag ? "tag.pdf" : "nacht.pdf";
    const QString pdf = dir.filePath(name);
    ASSERT_TRUE(WriteReportPdf(pdf, rec, content).ok);
    // Kept for a look at the pages where asked.
    if (const QString keep = qEnvironmentVariable("KELVARN_KEEP_REPORTS"); !keep.isEmpty())
        QFile::copy(pdf, QDir(keep).filePath(name));

    const int pages = ReadPdf(pdf).pages;
    ASSERT_GE(pages, 3);
    QString all;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = PageText(pdf, page);
        all += text;
        EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von %2").arg(page).arg(pages)));
        // The last line above the footer is no heading.
        QStringList lines;
        for (const QString& line : text.split('\n'))
            if (!line.trimmed().isEmpty() && !line.contains("Seite ")) lines << line.trimmed();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_FALSE(kHeadings.contains(lines.back())) << lines.back().toStdString();
    }

    // Page 1: the summary.
    const QString first = PageText(pdf, 1).simplified();
    const char* summary[] = {
        "Zusammenfassung",
        "Gemessen: A-bewerteter Schalldruckpegel, 1 Messung, Messdauer 24:00:00; Lärm der "
        "Werkstatt am Wohnhaus",
        "Messort: Hafenstraße 12, Kiel",
        "Messzeitraum: 10.06.2026 22:30:00 +02:00 bis 11.06.2026 22:30:00 +02:00",
        "Messende(r): Jan Ost",
        "Auftraggeber: Stadtwerke Kiel",
        "Auftragsnummer: SW-2026-117",
        "Ergebnis: LEX,8h = ",
        "Auslösewerte 80 und 85 dB(A)",
        "Lr = ",
        "Immissionsrichtwert ",
        "Berichtsdatum: 12.06.2026",
        "Unterzeichner(in): Eva Nord",
        "Funktion: Sachverständige"};
    for (const char* part : summary)
        EXPECT_TRUE(first.contains(QString::fromUtf8(part))) << part << "\n" << first.toStdString();
    EXPECT_TRUE(first.contains(period == RatingPeriod::Tag ? "Immissionsrichtwert 55 dB(A) (Tag"
                                                           : "Immissionsrichtwert 40 dB(A) (Nacht"))
        << first.toStdString();

    const QString text = all.simplified();
    const char* items[] = {
        // Markers, ranges and hours as times of day in the zone of the stored offset.
        "Marke: Messung 1, 11.06.2026 06:29:01,6 bis 08:28:47 +02:00, Fremdgeräusch",
        "Marke: Messung 1, 10.06.2026 23:30:00 bis 23:31:40 +02:00, Ereignis: Zug",
        "Messung 1: 11.06.2026 06:29:01,6 bis 08:28:47 +02:00 (Rasenmäher)",
        "Messung 1: Beginn 10.06.2026 22:30:00 +02:00, Ende 11.06.2026 22:30:00 +02:00",
        "Zeitzone UTC+02", "10.06.2026 23:00:00 +02:00",
        // Durations in h:min:s: the left-out time 1:59:45,4.
        "1:59:45,4",
        // The tasks table with the task's name, units as "in".
        "Tätigkeit", "Schleifen", "Messung 1, 11.06.2026 08:00:00", "bis 16:00:00 +02:00",
        "LAeq in dB(A)", "erfasst in h:min:s",
        // The calibration drift.
        "Abweichung 0,7 dB", "Kalibrierabweichung über 0,5 dB"};
    for (const char* item : items) EXPECT_TRUE(text.contains(QString::fromUtf8(item))) << item;

    // The level chart's axis: times of day from 22:30 (ticks every 5 h) where the view is on.
    EXPECT_EQ(text.contains("03:30:00"), content.timeOfDay);
    EXPECT_EQ(text.contains("08:30:00"), content.timeOfDay);

    const QRegularExpressionMatch seconds = kSecondsFromStart.match(all);
    EXPECT_FALSE(seconds.hasMatch()) << seconds.captured().toStdString();
    for (const char* fault : {"20:30:00 +00:00", "Dateidatum", "Bemerkungen hier", "Leq", "LAeq/",
                              "[dB", "0,0028", "7185,"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(fault))) << fault;
}

INSTANTIATE_TEST_SUITE_P(ByDayAndByNight, ReportDayTest,
                         ::testing::Values(RatingPeriod::Tag, RatingPeriod::Nacht));
