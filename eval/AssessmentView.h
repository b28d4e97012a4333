#pragma once

// The assessment as the window's sub-tab and the report show it: tables of texts and the
// points of the hourly chart. Both views take them from here, so they cannot differ.

#include <QString>
#include <optional>
#include <vector>

#include "eval/Assessment.h"
#include "eval/ViewData.h"

namespace kelvarn {

// Units stand in the headings as "LAeq in dB(A)"; covered and left-out times are h:min:s
// ("0:00:10"), ranges with a known start are times of day.

// "Messung", "Beginn", "Ende", "erfasst in h:min:s", "ausgelassen in h:min:s", "LAeq in dB(A)",
// "Hinweis"; one row a measurement. A level that cannot be given is "–"; the reason is in the
// last column.
TableText MeasurementLevelTable(const Assessment& a, const NumberFormat& fmt);

// "Stunde ab", "Zeitraum" (Tag/Nacht), "erfasst in h:min:s", "LAeq in dB(A)"; one row a clock
// hour.
// Only the heading row without start times.
TableText HourTable(const Assessment& a, const NumberFormat& fmt);

// "Zeitraum", "erfasst in h:min:s", "LAeq in dB(A)", "Hinweis": Tag, Nacht, the three Lden periods,
// then the Lden of the measured time and the loudest night hour, each with its reason where
// missing.
TableText PeriodTable(const Assessment& a, const NumberFormat& fmt);

// "Nr.", "Tätigkeit" (the task's name), "Bereich", "Te in h", "erfasst in h:min:s",
// "LAeq in dB(A)", "Hinweis"; one row a task.
enum ExposureColumn {
    kExposureNumber,
    kExposureName,
    kExposureRange,
    kExposureTe,
    kExposureCovered,
    kExposureLevel,
    kExposureNote,
    kExposureColumns
};
TableText ExposureTable(const Assessment& a, const AssessmentInput& in, const NumberFormat& fmt);

// "Nr.", "Bereich", "T in h", "erfasst in h:min:s", "LAeq in dB(A)", "KT in dB", "KI in dB",
// "KR in dB", "Hinweis"; one row a part.
TableText RatingTable(const Assessment& a, const AssessmentInput& in, const NumberFormat& fmt);

// The hourly chart: bars of the day hours and of the night hours (22-06) at x = 0, 1, ...,
// one per clock hour that has a level; where an area is given, its limits as one line: the day
// limit over the day hours, the night limit over the night hours, broken (a NaN point) where
// the period changes; the label of each position (the hour's start, "21:00").
struct HourlyChartData {
    SeriesData day, night, limit;
    std::vector<QString> labels;
};
HourlyChartData HourlyChart(const Assessment& a, const AreaInfo* area);

// Whether a clock hour that starts at this local time belongs to the night (22-06).
bool IsNightHour(const QDateTime& localStart);

}  // namespace kelvarn
