#include "CliUsage.h"

namespace kelvarn {

namespace {

struct CommandHelp {
    const char* command;
    const char* lines;    // what the general usage lists
    const char* details;  // what only the command's own help adds; may be empty
};

// Each command once; the general usage is these lines in this order.
const CommandHelp kCommands[] = {
    {"table",
     "  kelvarn-cli table DATEI NAME   Tabelle als Text (levelTable, distributionTable,\n"
     "                                 overviewTable, leqTable, overviewLeqTable,\n"
     "                                 overviewDistributionTable, figuresTable; auch unter den\n"
     "                                 Namen der Tabellen im Fenster: grid, gridspek, Grid12,\n"
     "                                 GridLeQ, Grid12Leq, GridSpek12, GridKennwerte)\n",
     ""},
    {"info", "  kelvarn-cli info DATEI         Informationszeile der Messdatei\n", ""},
    {"chart",
     "  kelvarn-cli chart DATEI NAME   Punkte eines Diagramms (levelChart, distributionChart,\n"
     "                                 overviewChart, leqChart, overviewLeqChart,\n"
     "                                 distribution1 bis distribution12; auch unter den Namen\n"
     "                                 der Diagramme im Fenster: Chart1, Chart2, Chart3, Chart6,\n"
     "                                 Chart12Leq, Pegel1 bis Pegel12)\n",
     ""},
    {"read",
     "  kelvarn-cli read PORT DATEI [--force]\n"
     "                                 Zelle an PORT (COM1, COM2 ...) auslesen und als\n"
     "                                 Messdatei speichern\n",
     "  --force                        eine vorhandene DATEI ersetzen; ohne die Option wird\n"
     "                                 sie nicht ersetzt und die Zelle nicht gelesen\n"},
    {"query", "  kelvarn-cli query PORT         Messprogramm in der Zelle an PORT erfragen\n", ""},
    {"live",
     "  kelvarn-cli live PORT [--program X] [--format csv|tsv] [--restart]\n"
     "                                 Messprogramm X (A) starten und jeden Messwert\n"
     "                                 (Zeit, Pegel) ausgeben, bis Messende oder Strg+C\n",
     ""},
    {"ports",
     "  kelvarn-cli ports              COM-Namen mit ihren Geräten und die seriellen\n"
     "                                 Schnittstellen des Systems\n",
     ""},
    {"summary",
     "  kelvarn-cli summary DATEI... [--format tsv|csv|json] [--energetic-mean]\n"
     "                                 Kennwerte aller Dateien als eine Tabelle,\n"
     "                                 mit dem energetischen Mittel ihrer LAeq\n",
     ""},
    {"export",
     "  kelvarn-cli export DATEI [--format csv|json] [--output AUSGABE]\n"
     "                                 Pegel und Kennwerte einer Datei (CSV oder JSON)\n",
     ""},
    {"protocol",
     "  kelvarn-cli protocol DATEI [--format text|json] [--measurement N] [--start ISO]\n"
     "                 [--fill] [--site TEXT] [--operator TEXT] [--instrument TEXT]\n"
     "                 [--purpose TEXT] [--weather TEXT] [--reference-db DB]\n"
     "                 [--before-db DB] [--after-db DB]\n"
     "                 [--marker MESSUNG,VON,BIS,fremdgeraeusch|ereignis[,TEXT]]\n"
     "                 [--remove-marker N]\n"
     "                                 Messprotokoll zeigen oder ändern (Beginn ohne Versatz:\n"
     "                                 Ortszeit; --fill: Serie lückenlos anschließen)\n",
     "  --remove-marker N              Marke N (wie \"Marken:\" sie zählt, ab 1) entfernen;\n"
     "                                 mehrere werden in der gegebenen Reihenfolge entfernt,\n"
     "                                 jede nach der Zählung nach der vorigen Änderung\n"},
    {"report",
     "  kelvarn-cli report DATEI AUSGABE[.pdf]\n"
     "                                 Messbericht als PDF (A4, mit Beschreibung)\n",
     "Ein AUSGABE-Name ohne Endung erhält \".pdf\", wie im Dialog des Fensters; ein Name mit\n"
     "einer anderen Endung wird abgelehnt.\n"},
    {"assess",
     "  kelvarn-cli assess DATEI [--start ISO] [--format text|json]\n"
     "                 [--task NAME,VON,BIS,TE_H[,MESSUNG]]... [--uncertainty DB]\n"
     "                 [--part VON,BIS[,KT,KI,KR[,MESSUNG]]]... [--area GEBIET]\n"
     "                 [--period tag|nacht] [--cmet DB] [--messabschlag] [--holiday] [--save]\n"
     "                                 Beurteilung: Stunden, Zeiträume, Lden, lauteste\n"
     "                                 Nachtstunde, LEX,8h, Beurteilungspegel nach TA Lärm;\n"
     "                                 Startzeiten, Marken und Angaben aus dem Protokoll\n"
     "                                 (.KVP), --start statt seiner Startzeiten\n",
     "  --task NAME,VON,BIS,TE_H[,MESSUNG]\n"
     "                                 Tätigkeit für LEX,8h: Name, Bereich, Einwirkzeit Te\n"
     "                                 in h, Messung (Vorgabe 1); je Tätigkeit einmal\n"
     "  --uncertainty DB               Messunsicherheit, mit der LEX,8h an den Auslösewerten\n"
     "                                 verglichen wird: 0, 3 oder 6 dB für die Klassen 1 bis 3\n"
     "                                 (ohne Angabe: die der Zelle)\n"
     "  --part VON,BIS[,KT,KI,KR[,MESSUNG]]\n"
     "                                 Teilzeit nach TA Lärm: Bereich, Zuschläge KT und KI in\n"
     "                                 dB, KR ja oder nein (leer: wie das Fenster es anbietet,\n"
     "                                 ja, wo der Bereich ganz in den Ruhezeiten liegt),\n"
     "                                 Messung (Vorgabe 1); je Teilzeit einmal. T_j ist die\n"
     "                                 gemessene Zeit des Bereichs, höchstens Tr\n"
     "  --area GEBIET                  industrie, gewerbe, urban, misch, wa, wr oder kur\n"
     "  --period tag|nacht             Beurteilungszeitraum\n"
     "  --cmet DB                      meteorologische Korrektur Cmet\n"
     "  --messabschlag                 Messabschlag von 3 dB (Überwachungsmessung)\n"
     "  --holiday                      Sonn- oder Feiertag (für die Ruhezeiten)\n"
     "  --save                         die Angaben im Protokoll (.KVP) speichern\n"
     "VON und BIS: leer für Beginn und Ende der Messung, Sekunden ab ihrem Beginn (3600) oder,\n"
     "wo ihr Beginn bekannt ist, eine Uhrzeit HH:MM[:SS] in der Ortszeit (TZ): VON die erste\n"
     "ab dem Beginn, BIS die erste nach VON. Die Felder trennt ein Komma; wer ein Dezimalkomma\n"
     "schreibt, trennt sie mit Semikolons (\"Schleifen;0;3600;2,5\"). --task und --part\n"
     "ersetzen für diesen Aufruf alle Tätigkeiten bzw. Teilzeiten des Protokolls, die übrigen\n"
     "Optionen nur ihre eine Angabe; --save speichert das Ergebnis.\n"},
};

const char* const kTail =
    "Nach \"--\" hinter dem Befehl ist kein Argument mehr eine Option (auch \"--x.dba\" nicht).\n"
    "Jeder Befehl zeigt mit --help (oder -h) seine eigene Hilfe: kelvarn-cli assess --help.\n";

}  // namespace

QByteArray CliUsage() {
    QByteArray usage = "Aufruf:\n";
    for (const CommandHelp& c : kCommands) usage += c.lines;
    return usage + kTail;
}

QByteArray CommandUsage(const QString& command) {
    for (const CommandHelp& c : kCommands)
        if (command == QLatin1String(c.command))
            return QByteArray("Aufruf:\n") + c.lines + c.details;
    return {};
}

bool AsksForHelp(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--")) return false;
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) return true;
    }
    return false;
}

}  // namespace kelvarn
