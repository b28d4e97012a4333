#pragma once

// The workplace and the TA Lärm steps of the assessment, on the measurements' time lines.

#include <vector>

#include "eval/Assessment.h"
#include "eval/AssessmentSpans.h"

namespace kelvarn {

// The track of measurement number n (1-based), or none.
const Track* TrackOf(const std::vector<Track>& tracks, int n);

// The level of a range of a measurement; reason set when it has no covered time.
struct RangeLevel {
    SpanLevel level;
    QString reason;
};
RangeLevel LevelOfRange(const std::vector<Track>& tracks, const MeasurementRange& r);

ExposureResult AssessExposure(const std::vector<Track>& tracks,
                              const std::vector<ExposureTask>& tasks);

// line: the tracks' local time line, none without a valid zone.
RatingResult AssessRating(const std::vector<Track>& tracks, const LocalTimeLine* line,
                          const TaLaermInput& in);

// Rest periods of TA Lärm Nr. 6.5 by local weekday (1 = Monday) and hour of the day.
bool RestHour(int weekday, int hour, bool holiday);
// "Teilzeit 2: why" for the part at index i.
QString PartReason(size_t i, const QString& why);

// The seconds of a resolved range of a track that lie in the rest periods, and all its covered
// seconds, on the line's local time.
RestShare RestShareOf(const Track& t, const LocalTimeLine& line, const ResolvedRange& rr,
                      bool holiday);

// ---- checks of the inputs against the measurement (AssessmentChecks.cpp) ----

// The action values compared with the uncertainty of LEX,8h: an action value the value does
// not pass but that lies within LEX,8h ± uncertainty counts as exceeded.
void CheckExposureUncertainty(ExposureResult& e, std::optional<double> uncertaintyDb);

// The TA Lärm inputs against what was measured: the night part against the loudest night hour,
// KR against the rest periods, the Messabschlag against the instrument; and the day type.
void CheckRatingInputs(RatingResult& r, const std::vector<Track>& tracks, const LocalTimeLine* line,
                       const TaLaermInput& in, const std::optional<HourLevel>& loudestNightHour);

// Every verdict of a measurement whose calibration drifted too far says so in its line.
void QualifyByCalibration(Assessment& a, std::optional<double> flaggedDriftDb);

}  // namespace kelvarn
