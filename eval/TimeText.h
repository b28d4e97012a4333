#pragma once

// Times and durations as a person reads them: where a measurement's start is known a time is a
// date and a time of day with its UTC offset, never seconds from the start; a duration is
// h:min:s. Tenths of a second are given only where the time has them, so that a 20 ms program
// keeps its precision and a whole second does not read "00,0".

#include <QDateTime>
#include <QString>
#include <optional>

#include "eval/Assessment.h"
#include "eval/ViewData.h"

namespace kelvarn {

// A time's offset from UTC: "+02:00", "-04:00".
QString OffsetText(const QDateTime& t);

// "1:59:45,4", "0:00:10", "26:00:00": hours, minutes and seconds, tenths where not zero.
QString DurationText(double seconds, const NumberFormat& fmt);

// The time offsetS after start, in start's zone: "10.06.2026 22:30:05,4 +02:00".
QString ClockText(const QDateTime& start, double offsetS, const NumberFormat& fmt);

// A span from start + fromS to start + toS: "10.06.2026 22:30:00 bis 23:00:00 +02:00" within a
// day and one offset, "10.06.2026 23:30:00 +02:00 bis 11.06.2026 00:30:00 +02:00" else.
QString ClockSpanText(const QDateTime& start, double fromS, double toS, const NumberFormat& fmt);

// A range of a measurement as the assessment gives it: with m's start known, its times of day
// ("Messung 1, 10.06.2026 07:00:00 bis 15:00:00 +02:00"; an open end is the measurement's
// start or end); without, RangeText's seconds.
QString RangeTimeText(const MeasurementRange& r, const MeasurementLevel* m,
                      const NumberFormat& fmt);

// The measurement of a result by its number; nullptr where there is none.
const MeasurementLevel* MeasurementOf(const Assessment& a, int number);

}  // namespace kelvarn
