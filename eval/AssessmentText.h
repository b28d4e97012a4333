#pragma once

// The assessment as text and as JSON: the same words for the command line, the window and the
// report, each result with its formula, its inputs, the assumptions made, and the reason where
// it cannot be computed.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "eval/Assessment.h"
#include "eval/ViewData.h"

namespace kelvarn {

// Fixed texts.
QString LdenName();           // "Lden des Messzeitraums (orientierend)"
QStringList ExposureNotes();  // no peak values from these samples
// The uncertainty the action values were compared with, its source and the rule.
QString UncertaintyText(const ExposureResult& e, const NumberFormat& fmt);
QStringList RatingNotes();  // rounding, peak criterion, foreign noise
QString IndicativeNote();   // the cell is no calibrated class 1 meter; every report says it
QString SampleNote();       // LAeq from the samples, each the level of its interval

// "Lr = 62,1 dB(A); Vergleichswert nach Nr. 6.9 = 59,1 dB(A)" with the Messabschlag,
// "Lr = 62,1 dB(A)" without.
QString RatingValueText(const RatingResult& r, bool messabschlag, const NumberFormat& fmt);

// A verdict and, in the same line, why it cannot be relied on: "…; Kalibrierabweichung 0,7 dB:
// nicht belastbar"; the verdict alone where nothing qualifies it.
QString QualifiedVerdict(const QString& verdict, const QString& qualification);
// "Warnung: …", one line a warning.
QStringList WarningLines(const QStringList& warnings);

// An entered number as typed, up to ten significant digits, with the format's decimal point.
QString DecimalText(double v, const NumberFormat& fmt);

// A range of a measurement: "Messung 2", "Messung 2, 120–Ende s".
QString RangeText(const MeasurementRange& r, const NumberFormat& fmt);

// A time as "10.06.2026 21:00:00 +02:00".
QString LocalTimeText(const QDateTime& t);
// The formulas of LEX,8h and of the TA Lärm rating level, as every result text gives them.
QString ExposureFormula();
QString RatingFormula();

// LEX,8h or why there is none, each verdict with the result's qualification in its line, the
// warnings, the formula, the uncertainty and the notes.
QStringList ExposureResultLines(const ExposureResult& e, const NumberFormat& fmt);
// "Gebiet: …, Tag (Tr = 16 h)[, Werktag], Immissionsrichtwert 55 dB(A), Cmet = 0 dB
// [, Messabschlag …]".
QString RatingInputLine(const RatingResult& r, const TaLaermInput& t, const NumberFormat& fmt);
// Lr or why there is none, the verdict with the result's qualification in its line, the
// warnings, the formula and the notes.
QStringList RatingResultLines(const RatingResult& r, const TaLaermInput& t,
                              const NumberFormat& fmt);

// The whole assessment as lines of text.
QStringList AssessmentLines(const Assessment& a, const AssessmentInput& in,
                            const NumberFormat& fmt);

// The assessment as one JSON object, numbers in C notation, levels rounded to 0.1 dB half away
// from zero (the verdicts' own rounding), null where a figure cannot be computed, times in
// ISO 8601 with their offset:
// {"file", "measurements": [{"measurement", "start", "end", "covered_s", "laeq"}],
//  "hours": [{"start", "covered_s", "laeq"}], "periods": {"tag", "nacht", "day", "evening",
//  "night"}, "lden", "loudest_night_hour": {"start", "laeq"},
//  "lex8h": {"value", "value_exact", "lower_action", "upper_action", "uncertainty_db",
//            "lower_action_within_uncertainty", "upper_action_within_uncertainty",
//            "qualification", "warnings"},
//  "lr": {"value", "value_exact", "compared", "compared_exact", "rounded", "limit", "exceeded",
//         "day_type", "not_on_loudest_night_hour", "qualification", "warnings"}}
// The results keep their unrounded values beside ("_exact"), since the verdict's rounding
// starts from them. "warnings" is a list of texts, empty when there is none; "qualification"
// is null when the verdict stands.
QByteArray AssessmentJson(const QString& file, const Assessment& a);

// A number in C notation, the shortest text that reads back as the same double.
QByteArray JsonNumber(double v);

}  // namespace kelvarn
