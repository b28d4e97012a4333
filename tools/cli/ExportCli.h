#pragma once

#include <QStringList>

#include "CliCommands.h"

namespace kelvarn {

// The commands that take results out of measurement files:
//   summary FILE... [--format tsv|csv|json] [--energetic-mean]   the noise figures of every
//                                  file as one table, with the energetic mean of their LAeq
//   export FILE [--format csv|json] [--output OUT]   levels and figures of one file
bool IsExportCommand(const QString& command);
CliOutcome RunExportCommand(const QStringList& args);

}  // namespace kelvarn
