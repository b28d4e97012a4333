#pragma once

#include <QStringList>

#include "CliCommands.h"

namespace kelvarn {

// assess FILE [--start ISO] [--format text|json] [inputs ...] [--save]: hourly and period
// levels, Lden, the loudest night hour, LEX,8h and the TA Lärm rating level of a measurement
// file, in the local time of the process (TZ); the inputs (tasks, parts, the TA Lärm settings,
// the uncertainty) stand for the protocol's for this run, and --save stores them in it.
bool IsAssessCommand(const QString& command);
CliOutcome RunAssessCommand(const QStringList& args);

}  // namespace kelvarn
