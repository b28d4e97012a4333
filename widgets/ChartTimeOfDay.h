#pragma once

// The level chart as the time-of-day view shows it, in the window and in the report alike:
// its time axis labelled with the times of day from the measurement's start, the ranges left out
// as foreign noise shaded grey, events outlined with their text.

#include <QDateTime>
#include <QSharedPointer>
#include <vector>

#include "data/Protocol.h"

class QCPAbstractItem;
class QCPAxisTicker;

namespace kelvarn {

class TChart;

// "Uhrzeit", the axis title over times of day.
QString TimeOfDayAxisTitle();

// A ticker whose tick at x (in the chart's time unit, msPerUnit milliseconds) reads as start
// plus x units, "HH:mm:ss", in start's own zone.
QSharedPointer<QCPAxisTicker> TimeOfDayTicker(const QDateTime& start, double msPerUnit);

// Shades the markers of measurement 1 on the chart, whose time axis runs in units of
// unitSeconds: a left-out range grey over the whole height, an event outlined with its text on
// top. Returns the items added, for the caller to remove when the markers change.
std::vector<QCPAbstractItem*> ShadeMarkers(TChart& chart,
                                           const std::vector<ProtocolMarker>& markers,
                                           double unitSeconds);

}  // namespace kelvarn
