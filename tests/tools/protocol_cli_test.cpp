// kelvarn-cli protocol: prints the protocol beside a measurement file and changes it through
// the save the window uses; kelvarn-cli export takes it into account.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli_support.h"
#include "data/MeasurementRecord.h"
#include "files/MeasurementFile.h"
#include "files/ProtocolFile.h"

using namespace kelvarn;
using namespace kelvarn::test;

namespace {

CliRun Cli(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "de_DE.UTF-8");
    env.insert("TZ", "Europe/Berlin");
    return RunKelvarnCli(args, env);
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ProtocolCliTest : public ::testing::Test {
protected:
    QString Save(const QString& name, int row) {
        MeasurementRecord rec;
        BuildHeader(rec, row);
        for (int i = 10; i < 10 + GetSampleTotal(rec); ++i) rec.bytes[size_t(i)] = 150;
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(WriteMeasurementFile(path, rec).ok);
        return path;
    }
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(ProtocolCliTest, ChangesAreSavedBesideTheFileAndPrinted) {
    const QString f = Save("m.dba", 4);
    CliRun r = Cli({"protocol", f});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.out.contains("Protokoll: " + dir_.filePath("m.KVP").toUtf8() + " (nicht vorhanden)"));
    EXPECT_FALSE(QFile::exists(dir_.filePath("m.KVP")));

    r = Cli({"protocol", f, "--start", "2026-10-25T01:30:00", "--site", "Hof 3", "--before-db",
             "94,1", "--after-db", "94.7", "--reference-db", "94", "--marker",
             "1,120,300.5,fremdgeraeusch,Lkw, laut"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    EXPECT_TRUE(out.contains("Messung 1: Beginn 25.10.2026 01:30:00 (UTC+02:00), eingegeben"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("Messort: Hof 3"));
    EXPECT_TRUE(
        out.contains("Kalibrierung: Kalibrator 94,0 dB, vorher 94,1 dB, nachher 94,7 dB, "
                     "Abweichung 0,6 dB"));
    EXPECT_TRUE(out.contains("Kalibrierabweichung über 0,5 dB"));
    EXPECT_TRUE(out.contains("  Messung 1, 120 s bis 300,5 s, Fremdgeräusch, Lkw, laut"));

    const QJsonObject kvp = QJsonDocument::fromJson(Read(dir_.filePath("m.KVP"))).object();
    EXPECT_EQ(kvp["site"].toString(), "Hof 3");
    EXPECT_EQ(kvp["measurements"].toArray()[0].toObject()["start"].toString(),
              "2026-10-25T01:30:00+02:00");
    EXPECT_EQ(kvp["calibration"].toObject()["before_db"].toDouble(), 94.1);

    // JSON prints the file's form; a change keeps what was there.
    r = Cli({"protocol", f, "--weather", "Regen", "--format", "json"});
    ASSERT_EQ(r.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(json["weather"].toString(), "Regen");
    EXPECT_EQ(json["site"].toString(), "Hof 3");
    EXPECT_EQ(json["markers"].toArray().size(), 1);

    // The export takes the start and the markers.
    r = Cli({"export", f});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.out.startsWith("t/min;Messung 1;Beginn\r\n0,000;50,0;2026-10-25T01:30:00+02:00\r\n"))
        << r.out.left(200).toStdString();
    EXPECT_TRUE(r.out.contains("\r\n1;120,000;300,500;Fremdgeräusch;Lkw, laut\r\n"));
    r = Cli({"export", f, "--format", "json"});
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object()["protocol"].toObject()["weather"].toString(),
              "Regen");
}

TEST_F(ProtocolCliTest, TypedNumbersMeanWhatTheyMeanInTheWindow) {
    const QString f = Save("n.dba", 2);
    const CliRun r = Cli({"protocol", f, "--reference-db", "1.000", "--before-db", "93,8",
                          "--after-db", "93.8", "--format", "json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject c = QJsonDocument::fromJson(r.out).object()["calibration"].toObject();
    EXPECT_EQ(c["reference_db"].toDouble(), 1.0);
    EXPECT_EQ(c["before_db"].toDouble(), 93.8);
    EXPECT_EQ(c["after_db"].toDouble(), 93.8);
}

TEST_F(ProtocolCliTest, SeriesFilledBackToBack) {
    const QString f = Save("i.dba", 9);
    const CliRun r =
        Cli({"protocol", f, "--start", "2026-10-25T02:30:00+02:00", "--fill", "--format", "json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray starts = QJsonDocument::fromJson(r.out).object()["measurements"].toArray();
    ASSERT_EQ(starts.size(), 12);
    EXPECT_EQ(starts[3].toObject()["start"].toString(), "2026-10-25T02:00:00+01:00");
    EXPECT_EQ(starts[11].toObject()["measurement"].toInt(), 12);
}

// Markers are removed by their number as the text lists them, each counted after the change
// before it, and the rest is saved as the window saves it.
TEST_F(ProtocolCliTest, MarkersAreRemovedByTheirNumber) {
    const QString f = Save("m.dba", 2);
    CliRun r = Cli({"protocol", f, "--marker", "1,0,10,ereignis,eins", "--marker",
                    "1,10,20,fremdgeraeusch,zwei", "--marker", "1,20,30,ereignis,drei"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = Cli({"protocol", f, "--remove-marker", "1", "--remove-marker", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = QString::fromUtf8(r.out);
    EXPECT_TRUE(text.contains("Marken: 1\n  Messung 1, 10 s bis 20 s, Fremdgeräusch, zwei\n"))
        << text.toStdString();
    // Saved: read back as it was printed.
    EXPECT_EQ(Cli({"protocol", f}).out, r.out);
    // One that is not there changes nothing.
    const QByteArray before = Read(dir_.filePath("m.KVP"));
    r = Cli({"protocol", f, "--remove-marker", "2"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "kelvarn-cli: Marke 2 gibt es nicht.\n");
    EXPECT_EQ(Read(dir_.filePath("m.KVP")), before);
}

TEST_F(ProtocolCliTest, Errors) {
    const QString f = Save("e.dba", 2);
    const QString bad = dir_.filePath("b.dba");
    ASSERT_TRUE(QFile::copy(f, bad));
    {
        QFile kvp(dir_.filePath("b.KVP"));
        ASSERT_TRUE(kvp.open(QIODevice::WriteOnly));
        kvp.write("{\"format\": \"kelvarn-protocol\", \"version\": 1, \"site\": 7}");
    }
    struct Case {
        QStringList args;
        int code;
        QString err;
    };
    const Case cases[] = {
        {{"protocol"}, 2, "keine Datei angegeben"},
        {{"protocol", f, "--start", "morgen"}, 2, "\"morgen\" ist keine Zeitangabe nach ISO 8601"},
        {{"protocol", f, "--measurement", "2", "--start", "2026-06-10T10:00:00"},
         2,
         "Messung \"2\" gibt es nicht (1 bis 1)"},
        {{"protocol", f, "--marker", "1,50,40,ereignis"},
         2,
         "Marke 1: von 50 s ist nicht kleiner als bis 40 s"},
        {{"protocol", f, "--marker", "1,0,61,ereignis"},
         2,
         "Marke 1: 0 s bis 61 s liegt nicht in Messung 1 (0 bis 60 s)"},
        {{"protocol", f, "--marker", "1,0"}, 2, "ist nicht MESSUNG,VON,BIS"},
        // Typed numbers are read as in the window: no thousands separators, so two marks are
        // refused, naming the option.
        {{"protocol", f, "--before-db", "1.234,5"},
         2,
         "--before-db: \"1.234,5\" ist keine Zahl (Dezimalkomma oder -punkt, ohne "
         "Tausendertrennzeichen)"},
        {{"protocol", f, "--reference-db", "nan"}, 2, "--reference-db: \"nan\" ist keine Zahl"},
        {{"protocol", f, "--marker", "1,0,inf,ereignis"},
         2,
         "--marker bis: \"inf\" ist keine Zahl"},
        {{"protocol", f, "--before-db", "-inf"}, 2, "--before-db: \"-inf\" ist keine Zahl"},
        {{"protocol", f, "--marker", "1,nan,5,ereignis"},
         2,
         "--marker von: \"nan\" ist keine Zahl"},
        // A local time the clock shows twice is not guessed at.
        {{"protocol", f, "--start", "2026-10-25T02:30"},
         2,
         "--start: Den 25.10.2026 02:30:00 gibt es in Europe/Berlin zweimal: "
         "2026-10-25T02:30:00+02:00 und 2026-10-25T02:30:00+01:00; bitte mit UTC-Versatz "
         "angeben."},
        {{"protocol", f, "--start", "2200-01-01T00:00:00+01:00"},
         2,
         "Messung 1: Beginn 2200-01-01T00:00:00+01:00 liegt nicht in den Jahren 1970 bis 2199."},
        {{"assess", f, "--start", "2026-10-25T02:30:00"},
         2,
         "--start: Den 25.10.2026 02:30:00 gibt es in Europe/Berlin zweimal"},
        {{"assess", f, "--start", "0001-01-01T00:00:00+01:00"},
         2,
         "Messung 1: Beginn 0001-01-01T00:00:00+01:00 liegt nicht in den Jahren 1970 bis 2199."},
        {{"protocol", f, "--remove-marker", "1"}, 2, "Marke 1 gibt es nicht."},
        {{"protocol", f, "--remove-marker", "0"},
         2,
         "--remove-marker: \"0\" ist keine Markennummer (1, 2 ...)"},
        {{"protocol", f, "--remove-marker", "erste"},
         2,
         "--remove-marker: \"erste\" ist keine Markennummer (1, 2 ...)"},
        {{"protocol", f, "--site"}, 2, "\"--site\" ohne Wert"},
        {{"protocol", f, "--farbe", "rot"}, 2, "unbekannte Option \"--farbe\""},
        {{"protocol", dir_.filePath("fehlt.dba")}, 1, "Datei nicht gefunden"},
        {{"protocol", bad}, 1, "kann nicht gelesen werden: \"site\" ist kein Text."},
        {{"protocol", bad, "--site", "neu"}, 1, "\"site\" ist kein Text. Es wird nicht ersetzt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(c.err)) << r.err.toStdString();
    }
    // Nothing was written by the refused changes.
    EXPECT_FALSE(QFile::exists(dir_.filePath("e.KVP")));
    EXPECT_EQ(Read(dir_.filePath("b.KVP")),
              "{\"format\": \"kelvarn-protocol\", \"version\": 1, \"site\": 7}");
    // The export names the unreadable protocol and goes on without it.
    const CliRun r = Cli({"export", bad});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("kann nicht gelesen werden"));
    EXPECT_TRUE(r.out.startsWith("t/s;Messung 1\r\n"));
}

// Text that is not UTF-8 is not stored: strict readers of the protocol would refuse it.
TEST_F(ProtocolCliTest, TextThatIsNotUtf8IsRefusedWithItsOption) {
    const QString f = Save("u.dba", 2);
    const QByteArray file = QFile::encodeName(f);
    const struct {
        QList<QByteArray> args;
        const char* err;
    } cases[] = {
        {{"protocol", file, "--site", "Hof \xff"},
         "kelvarn-cli: --site: der Wert enthält Bytes, die kein UTF-8 sind (0xFF)\n"},
        {{"protocol", file, "--weather", "\xc3("},
         "kelvarn-cli: --weather: der Wert enthält Bytes, die kein UTF-8 sind (0xC3)\n"},
        {{"protocol", file, "--marker", "1,0,5,ereignis,\xfe\xff"},
         "kelvarn-cli: --marker: der Wert enthält Bytes, die kein UTF-8 sind (0xFE, 0xFF)\n"},
        {{"assess", file, "--task", "Schleifen\xff,0,10,1", "--save"},
         "kelvarn-cli: --task: der Wert enthält Bytes, die kein UTF-8 sind (0xFF)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const CliRun r = RunKelvarnCliBytes(c.args, {"LC_ALL=C.UTF-8", "TZ=Europe/Berlin"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.toStdString(), c.err);
    }
    EXPECT_FALSE(QFile::exists(dir_.filePath("u.KVP")));
    // In UTF-8 it is stored as given.
    const CliRun r =
        RunKelvarnCliBytes({"protocol", file, "--site", "Hof \xc3\xa4"}, {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(Read(dir_.filePath("u.KVP")).contains("\"site\": \"Hof \xc3\xa4\""));
}

// Two changes of one protocol at the same time: each reads what the other wrote, so both are
// kept; none is lost while both say they succeeded.
TEST_F(ProtocolCliTest, TwoChangesAtOnceAreBothKept) {
    const QString f = Save("z.dba", 4);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    int succeeded = 0;
    for (int round = 0; round < 15; ++round) {
        QProcess a, b;
        for (QProcess* p : {&a, &b}) {
            p->setProcessEnvironment(env);
            const int n = 2 * round + (p == &a ? 0 : 1);
            p->start(QStringLiteral(KELVARN_BIN_DIR "/tools/cli/kelvarn-cli"),
                     {"protocol", f, "--marker",
                      QStringLiteral("1,%1,%2,ereignis,m%3").arg(n).arg(n + 1).arg(n)});
        }
        for (QProcess* p : {&a, &b}) {
            ASSERT_TRUE(p->waitForFinished(30000));
            const QByteArray err = p->readAllStandardError();
            if (p->exitCode() == 0) {
                ++succeeded;
                continue;
            }
            // A second that could not wait says so, and changed nothing.
            EXPECT_EQ(p->exitCode(), 1);
            EXPECT_TRUE(err.contains("wird gerade von einem anderen Programm geändert"))
                << err.toStdString();
        }
    }
    const QJsonArray markers =
        QJsonDocument::fromJson(Read(dir_.filePath("z.KVP"))).object()["markers"].toArray();
    EXPECT_EQ(markers.size(), succeeded) << "every change that succeeded is in the file";
    EXPECT_EQ(succeeded, 30);
}

// Every measurement file has a protocol of its own: names without a point do not share the
// folder's one, and two whose protocols would meet do not mix them.
TEST_F(ProtocolCliTest, NoTwoMeasurementFilesShareAProtocol) {
    const QString messung = Save("messung", 4), andere = Save("andere", 4);
    CliRun r = Cli({"protocol", messung, "--start", "2026-06-10T08:00:00+02:00", "--marker",
                    "1,0,3600,fremdgeraeusch,Bagger"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir_.filePath("messung.KVP")));
    EXPECT_FALSE(QFile::exists(dir_.filePath("KVP")));
    r = Cli({"assess", andere, "--format", "json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject m =
        QJsonDocument::fromJson(r.out).object()["measurements"].toArray()[0].toObject();
    EXPECT_TRUE(m["start"].isNull()) << r.out.toStdString();

    // m.DBA's protocol is m.KVP; m.dba beside it would have the same.
    const QString upper = Save("m.DBA", 4);
    const QString lower = Save("m.dba", 4);
    ASSERT_EQ(Cli({"protocol", upper, "--site", "Hof"}).exitCode, 0);
    const QByteArray kept = Read(dir_.filePath("m.KVP"));
    r = Cli({"protocol", lower});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.toStdString(),
              QStringLiteral("kelvarn-cli: Das Protokoll \"%1\" wird nicht verwendet: es gehört "
                             "zu \"m.DBA\" daneben, nicht zu \"m.dba\"\n")
                  .arg(dir_.filePath("m.KVP"))
                  .toStdString());
    r = Cli({"protocol", lower, "--site", "Feld"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Es wird nicht ersetzt")) << r.err.toStdString();
    r = Cli({"assess", lower});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("gehört zu \"m.DBA\" daneben")) << r.err.toStdString();
    EXPECT_EQ(Read(dir_.filePath("m.KVP")), kept);
}

// A protocol that would be larger than a protocol may be to open is not written; the message
// names the file.
TEST_F(ProtocolCliTest, TheSizeLimitOfWritingNamesTheFile) {
    const QString f = Save("g.dba", 4);
    // Compact on disk, under the limit; written in the program's form, over it. Long texts keep
    // the markers few.
    QByteArray kvp = R"({"format":"kelvarn-protocol","version":1,"markers":[)";
    const QByteArray marker = R"({"measurement":1,"from_s":0,"to_s":1,"kind":"ereignis","text":")" +
                              QByteArray(2000, 'x') + "\"}";
    const qsizetype count = (kMaxProtocolBytes - 20000) / (marker.size() + 1);
    for (qsizetype i = 0; i < count; ++i) kvp += (i ? "," : "") + marker;
    kvp += "]}";
    ASSERT_LT(kvp.size(), kMaxProtocolBytes);
    {
        QFile out(dir_.filePath("g.KVP"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(kvp), kvp.size());
    }
    const CliRun r = Cli({"protocol", f, "--site", "Hof"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.err),
              QStringLiteral("kelvarn-cli: Das Protokoll \"%1\" kann nicht gespeichert werden. Es "
                             "wäre größer als 16 MB und ließe sich nicht mehr öffnen.\n")
                  .arg(dir_.filePath("g.KVP")));
    EXPECT_EQ(Read(dir_.filePath("g.KVP")), kvp);
}

// Every start that is accepted gives valid JSON with every time named to the second, also at
// the ends of the span and where the zone's offset had seconds.
TEST_F(ProtocolCliTest, AcceptedStartsGiveValidJsonExactToTheSecond) {
    const QString f = Save("j.dba", 5);  // program E: six hours
    const struct {
        const char* zone;
        const char* start;
        const char* shownStart;
        const char* shownEnd;
    } cases[] = {
        {"Europe/Berlin", "2199-12-31T23:59:59+01:00", "2199-12-31T23:59:59+01:00",
         "2200-01-01T05:59:59+01:00"},
        {"Europe/Berlin", "1970-01-01T00:00:00+01:00", "1970-01-01T00:00:00+01:00",
         "1970-01-01T06:00:00+01:00"},
        // Monrovia: 44 min 30 s behind UTC until 1972; ISO 8601 writes no seconds of an
        // offset, so the times are given in UTC.
        {"Africa/Monrovia", "1971-06-01T12:00:00", "1971-06-01T12:44:30Z", "1971-06-01T18:44:30Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("TZ", c.zone);
        const CliRun r = RunKelvarnCli({"assess", f, "--start", c.start, "--format", "json"}, env);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QJsonParseError error{};
        const QJsonObject json = QJsonDocument::fromJson(r.out, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.left(300).toStdString();
        const QJsonObject m = json["measurements"].toArray()[0].toObject();
        EXPECT_EQ(m["start"].toString(), c.shownStart);
        EXPECT_EQ(m["end"].toString(), c.shownEnd);
        EXPECT_FALSE(r.out.contains("\"\"")) << "no empty time";
    }
}
