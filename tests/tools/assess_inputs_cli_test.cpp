// kelvarn-cli assess with the assessment's inputs on the command line (--task, --part, the TA
// Lärm settings, --uncertainty, --save): the same inputs typed into the window's
// "Beurteilung" tab give the same JSON bytes; inputs that cannot be read are refused with the
// window's words and change nothing.
//
// The measurement: program F (24 h, 14.4 s samples) from 2026-06-10 06:00 +02:00 (a Wednesday),
// levels varying sample by sample, so that a wrong range shows as a wrong level.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "cli_support.h"
#include "data/MeasurementRecord.h"
#include "data/Protocol.h"
#include "document/AssessmentEdits.h"
#include "document/MeasurementDocument.h"
#include "eval/AssessmentText.h"
#include "files/MeasurementFile.h"
#include "files/ProtocolFile.h"

using namespace kelvarn;
using namespace kelvarn::test;

namespace {

const char* const kZone = "Europe/Berlin";

CliRun Cli(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("LC_NUMERIC");
    env.remove("LANG");
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("TZ", kZone);
    return RunKelvarnCli(args, env);
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AssessInputsCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        MeasurementRecord rec;
        BuildHeader(rec, 6);
        for (int i = 0; i < 6000; ++i) rec.bytes[size_t(10 + i)] = uint8_t(130 + (i * 7) % 45);
        file_ = dir_.filePath("tag.dba");
        ASSERT_TRUE(WriteMeasurementFile(file_, rec).ok);
        MeasurementProtocol p;
        p.SetStart(1, QDateTime::fromString("2026-06-10T06:00:00+02:00", Qt::ISODate),
                   StartSource::kEingegeben);
        WriteKvp(WriteProtocol(p));
    }
    void WriteKvp(const QByteArray& bytes) {
        QFile kvp(ProtocolFileName(file_));
        ASSERT_TRUE(kvp.open(QIODevice::WriteOnly | QIODevice::Truncate));
        kvp.write(bytes);
    }
    // The file opened as the window opens it, its clock hours in the zone the CLI runs in.
    void Open(MeasurementDocument& doc) {
        ViewOptions options;
        options.zone = QTimeZone(kZone);
        doc.SetViewOptions(options);
        ASSERT_TRUE(doc.Open(file_, QDateTime::currentDateTime()).result.ok);
    }
    QTemporaryDir dir_;
    QString file_;
};

// What a user types into the tab's rows, one edit after the other.
using WindowEdits = std::function<void(MeasurementDocument&)>;

void Ok(const EditResult& r) {
    EXPECT_TRUE(r.Ok()) << r.problem.toStdString();
}

}  // namespace

TEST_F(AssessInputsCliTest, TheSameInputsAsTheWindowGiveTheSameJson) {
    struct Case {
        const char* what;
        QStringList options;
        WindowEdits window;
    };
    const TaLaermSettings wa;
    const TaLaermSettings mischNight{AreaType::Misch, RatingPeriod::Nacht, 1.5, true, false};
    const Case cases[] = {
        {"two tasks, by clock time and the whole measurement with a decimal comma",
         {"--task", "Schleifen,07:00,09:00,2", "--task", "Pause;;;2,5"},
         [](MeasurementDocument& d) {
             Ok(AddTask(d));
             Ok(ChangeTask(d, 0, {{1, 3600.0, 10800.0}, 2, "Schleifen", {}}));
             Ok(AddTask(d));
             Ok(ChangeTask(d, 1, {{1, std::nullopt, std::nullopt}, 2.5, "Pause", {}}));
         }},
        {"a task by seconds with the uncertainty of class 2",
         {"--task", "Presse,0,3600,8,1", "--uncertainty", "3"},
         [](MeasurementDocument& d) {
             Ok(AddTask(d));
             Ok(ChangeTask(d, 0, {{1, 0.0, 3600.0}, 8, "Presse", {}}));
             Ok(SetExposureUncertainty(d, 3.0));
         }},
        // 06-07 h lies wholly in the rest period of a working day: KR as the window offers it;
        // 07-20 h none of it. T_j is the hours typed, 1 and 13.
        {"day parts with KR offered and KT typed",
         {"--part", "06:00,07:00", "--part", "07:00,20:00,3", "--area", "wa"},
         [&](MeasurementDocument& d) {
             Ok(AddPart(d, wa));
             Ok(ChangePart(d, 0, {{1, 0.0, 3600.0}, 1, 0, 0, true, {}}));
             Ok(AddPart(d, wa));
             Ok(ChangePart(d, 1, {{1, 3600.0, 50400.0}, 13, 3, 0, false, {}}));
         }},
        // Across midnight: 23:00 to 01:00 is 61200-68400 s; at night T_j is at most Tr = 1 h.
        {"a night part over midnight with the settings typed",
         {"--part", "23:00,01:00,,3,nein", "--area", "misch", "--period", "nacht", "--cmet", "1,5",
          "--messabschlag"},
         [&](MeasurementDocument& d) {
             Ok(SetTaLaermSettings(d, mischNight));
             Ok(AddPart(d, mischNight));
             Ok(ChangePart(d, 0, {{1, 61200.0, 68400.0}, 1, 0, 3, false, {}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun r = Cli(QStringList{"assess", file_, "--format", "json"} + c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        MeasurementDocument doc;
        Open(doc);
        c.window(doc);
        EXPECT_EQ(r.out.toStdString(), AssessmentJson(file_, doc.View().assessment).toStdString());
        // Without --save the protocol beside the file is as it was.
        MeasurementDocument again;
        Open(again);
        EXPECT_FALSE(again.Protocol().workplace);
        EXPECT_FALSE(again.Protocol().taLaerm);
    }
}

// A value the window reads as something else would be read as that here too: the JSON holds
// what the inputs mean, checked by hand.
TEST_F(AssessInputsCliTest, ClockTimesAndFieldsMeanWhatTheHelpSays) {
    const CliRun r = Cli({"assess", file_, "--format", "json", "--part", "06:00:00,06:30", "--task",
                          "Band;21:00;;1,25"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    MeasurementDocument doc;
    Open(doc);
    Ok(AddPart(doc, {}));
    Ok(ChangePart(doc, 0, {{1, 0.0, 1800.0}, 0.5, 0, 0, true, {}}));
    Ok(AddTask(doc));
    // 21:00 is 15 h after the start; the end is the measurement's.
    Ok(ChangeTask(doc, 0, {{1, 54000.0, std::nullopt}, 1.25, "Band", {}}));
    EXPECT_EQ(r.out.toStdString(), AssessmentJson(file_, doc.View().assessment).toStdString());
}

TEST_F(AssessInputsCliTest, SaveStoresTheInputsAsTheWindowsSave) {
    // Stored inputs that the options replace.
    MeasurementProtocol p;
    p.SetStart(1, QDateTime::fromString("2026-06-10T06:00:00+02:00", Qt::ISODate),
               StartSource::kEingegeben);
    p.workplace = WorkplaceInput{{{{1, 0.0, 60.0}, 1, "alt", {}}, {{1, 0.0, 60.0}, 1, "alt2", {}}}};
    TaLaermInput ta;
    ta.area = AreaType::Gewerbe;
    ta.parts.push_back({{1, 0.0, 60.0}, 1, 6, 0, false, {}});
    p.taLaerm = ta;
    WriteKvp(WriteProtocol(p));

    const QStringList inputs = {"--task", "Schleifen,07:00,09:00,2", "--uncertainty", "6",
                                "--part", "20:00,22:00,,,ja",        "--holiday",     "--cmet",
                                "2"};
    const CliRun given = Cli(QStringList{"assess", file_, "--format", "json"} + inputs);
    ASSERT_EQ(given.exitCode, 0) << given.err.toStdString();
    const CliRun saved = Cli(QStringList{"assess", file_, "--format", "json", "--save"} + inputs);
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    EXPECT_EQ(saved.out, given.out);

    MeasurementDocument doc;
    Open(doc);
    const MeasurementProtocol& stored = doc.Protocol();
    ASSERT_TRUE(stored.workplace);
    ASSERT_EQ(stored.workplace->tasks.size(), 1u);
    EXPECT_EQ(stored.workplace->tasks[0], (ExposureTask{{1, 3600.0, 10800.0}, 2, "Schleifen", {}}));
    EXPECT_EQ(stored.workplace->uncertaintyDb, 6.0);
    ASSERT_TRUE(stored.taLaerm);
    // The settings not given stay as stored: the area.
    EXPECT_EQ(stored.taLaerm->area, AreaType::Gewerbe);
    EXPECT_TRUE(stored.taLaerm->holiday);
    EXPECT_EQ(stored.taLaerm->cMetDb, 2);
    ASSERT_EQ(stored.taLaerm->parts.size(), 1u);
    EXPECT_EQ(stored.taLaerm->parts[0], (RatingPart{{1, 50400.0, 57600.0}, 2, 0, 0, true, {}}));
    EXPECT_EQ(stored.starts.size(), 1u);

    // Read back without options, the file gives what the options gave.
    const CliRun back = Cli({"assess", file_, "--format", "json"});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(back.out, given.out);
}

TEST_F(AssessInputsCliTest, AnUnreadableProtocolIsNamedAndNeverReplaced) {
    WriteKvp("{\"format\": ");
    const CliRun r = Cli({"assess", file_, "--task", "A,0,60,1", "--save"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(ProtocolFileName(file_).toUtf8())) << r.err.toStdString();
    EXPECT_EQ(Bytes(ProtocolFileName(file_)), "{\"format\": ");
}

TEST_F(AssessInputsCliTest, InputsThatCannotBeReadAreRefusedAndChangeNothing) {
    // A measurement without a known start, for the clock times.
    MeasurementRecord rec;
    BuildHeader(rec, 6);
    for (int i = 0; i < 100; ++i) rec.bytes[size_t(10 + i)] = 150;
    const QString unstarted = dir_.filePath("ohne.dba");
    ASSERT_TRUE(WriteMeasurementFile(unstarted, rec).ok);

    struct Case {
        QStringList args;
        const char* says;  // the whole line on stderr
    };
    const QString f = file_;
    const Case cases[] = {
        {{"assess", f, "--task", "A,0,60"},
         "kelvarn-cli: --task \"A,0,60\" ist nicht NAME,VON,BIS,TE_H[,MESSUNG].\n"},
        {{"assess", f, "--task", "A,0,60,1,2"},
         "kelvarn-cli: Tätigkeit 1: Messung \"2\" gibt es nicht (1 bis 1).\n"},
        {{"assess", f, "--task", "A,0,60,", "--task", "B,0,60,1"},
         "kelvarn-cli: Tätigkeit 1: Te: keine Zahl angegeben.\n"},
        {{"assess", f, "--task", "A,0,60,1", "--task", "B;1.234,5;60;1"},
         "kelvarn-cli: Tätigkeit 2: von: \"1.234,5\" ist keine Zahl (Dezimalkomma oder -punkt, "
         "ohne Tausendertrennzeichen).\n"},
        // With commas, "2,5" is two fields: the measurement 5 that the file has not.
        {{"assess", f, "--task", "A,0,60,2,5"},
         "kelvarn-cli: Tätigkeit 1: Messung \"5\" gibt es nicht (1 bis 1).\n"},
        {{"assess", f, "--task", "A,25:00,,1"},
         "kelvarn-cli: Tätigkeit 1: von: \"25:00\" ist keine Uhrzeit (HH:MM oder HH:MM:SS).\n"},
        {{"assess", unstarted, "--part", "06:00,07:00"},
         "kelvarn-cli: Teilzeit 1: von: die Uhrzeit \"06:00\" braucht den Beginn der Messung 1, "
         "und er ist nicht bekannt.\n"},
        {{"assess", f, "--part", "0"},
         "kelvarn-cli: --part \"0\" ist nicht VON,BIS[,KT,KI,KR[,MESSUNG]].\n"},
        {{"assess", f, "--part", "0,60,3,0,vielleicht"},
         "kelvarn-cli: Teilzeit 1: KR: \"vielleicht\" ist nicht ja oder nein.\n"},
        {{"assess", f, "--part", "0,60,x"},
         "kelvarn-cli: Teilzeit 1: KT: \"x\" ist keine Zahl (Dezimalkomma oder -punkt, ohne "
         "Tausendertrennzeichen).\n"},
        {{"assess", f, "--area", "mond"},
         "kelvarn-cli: --area: unbekanntes Gebiet \"mond\" (industrie, gewerbe, urban, misch, "
         "wa, wr, kur)\n"},
        {{"assess", f, "--period", "abend"},
         "kelvarn-cli: --period: unbekannter Zeitraum \"abend\" (tag, nacht)\n"},
        {{"assess", f, "--cmet", ""}, "kelvarn-cli: --cmet: keine Zahl angegeben.\n"},
        {{"assess", f, "--uncertainty", "25"},
         "kelvarn-cli: Die Messunsicherheit muss 0 bis 20 dB sein, nicht 25 dB.\n"},
        {{"assess", f, "--uncertainty", "drei"},
         "kelvarn-cli: --uncertainty: \"drei\" ist keine Zahl (Dezimalkomma oder -punkt, ohne "
         "Tausendertrennzeichen)\n"},
        {{"assess", f, "--task"}, "kelvarn-cli: \"--task\" ohne Wert.\n"},
        {{"assess", f, "--save", "--start", "2026-06-10T06:00:00+02:00"},
         "kelvarn-cli: --start gilt nur für diesen Aufruf und wird nicht gespeichert; ohne "
         "--save aufrufen oder den Beginn mit \"kelvarn-cli protocol DATEI --start ISO\" "
         "setzen.\n"},
    };
    const QByteArray kvp = Bytes(ProtocolFileName(file_));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = Cli(QStringList{c.args[0], "--save"} + c.args.mid(1));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(QString::fromUtf8(r.err).toStdString(), c.says);
    }
    EXPECT_EQ(Bytes(ProtocolFileName(file_)), kvp);
    EXPECT_FALSE(QFile::exists(ProtocolFileName(unstarted)));
}

// KR is offered as the window offers it, with its note where a part lies in the rest periods
// only in part (20:00-23:00: two of its three hours).
TEST_F(AssessInputsCliTest, TheWindowsNoteOnKrGoesToStandardError) {
    const CliRun r = Cli({"assess", file_, "--part", "06:00,07:00", "--part", "20:00,23:00"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.err).toStdString(),
              "kelvarn-cli: Teilzeit 2 liegt nur zu 2.00 von 3.00 h in den Ruhezeiten; für KR "
              "eine eigene Teilzeit anlegen.\n");
}
