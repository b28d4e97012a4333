#pragma once

#include <QStringList>

#include "CliCommands.h"

namespace kelvarn {

// The commands that talk to the cell on port PORT ("COMn", mapped to a
// serial device as the window maps it):
//   read PORT FILE   reads the cell out as "&Auslesen der Zelle" does and
//                    writes the record as a measurement file
//   query PORT       prints the letter of the program the cell holds
//   live PORT ...    starts a program from the PC and logs its levels
//   ports            the COM names with their devices, and the system's
//                    serial ports
bool IsCellCommand(const QString& command);
CliOutcome RunCellCommand(const QStringList& args);

}  // namespace kelvarn
