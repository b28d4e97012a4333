#pragma once

// The summary a report opens with, and the verdict lines it shares with every face that shows
// the results in brief: what was measured, where, when, by whom, for whom, and each verdict
// with its value, limit and qualification.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "data/Protocol.h"
#include "eval/Assessment.h"
#include "eval/ViewData.h"
#include "files/ReportHead.h"

namespace kelvarn {

struct DocumentView;

// Who a report is for and who signs it: each field from the protocol where filled in, else
// from the "Bericht" settings.
struct ReportParties {
    QString client, orderRef, signer, signerRole;
};
ReportParties PartiesOf(const MeasurementProtocol& p, const ReportHead& settings);

// One line a verdict: "LEX,8h = 79,9 dB(A), Auslösewerte 80 und 85 dB(A): …" and "Lr = 54,9
// dB(A), Immissionsrichtwert 55 dB(A) (Tag, Werktag): …", each followed by its qualification
// where there is one, and a line "Warnung: …" for each warning of the result; "LEX,8h: nicht
// berechnet: …" where a result has none; "nicht beurteilt: weder Tätigkeiten (LEX,8h) noch
// Teilzeiten (TA Lärm) angegeben" where nothing is assessed.
QStringList VerdictLines(const Assessment& a, const AssessmentInput& in, const NumberFormat& fmt);

// One line of the summary: a caption that stands also when its text is empty.
struct SummaryLine {
    QString caption;  // "Auftraggeber"
    QString text;
};

// The summary of the view's measurement: "Gemessen", "Messort", "Messzeitraum" (first start to
// last end, in the view's zone with its offset, or "Beginn nicht bekannt"), "Messende(r)",
// "Auftraggeber", "Auftragsnummer", "Ergebnis" (the VerdictLines, one SummaryLine each, the
// later ones without caption), "Berichtsdatum", "Unterzeichner(in)", "Funktion".
std::vector<SummaryLine> SummaryLines(const DocumentView& view, const MeasurementProtocol& p,
                                      const ReportParties& parties, const QDate& reportDate,
                                      int intervalMs, const NumberFormat& fmt);

}  // namespace kelvarn
