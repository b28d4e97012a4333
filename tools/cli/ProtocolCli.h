#pragma once

#include <QStringList>

#include "CliCommands.h"

namespace kelvarn {

// kelvarn-cli protocol FILE [--format text|json] [changes ...]: prints the protocol of a
// measurement file; changes are written to its ".KVP" file by the save the window uses.
bool IsProtocolCommand(const QString& command);
CliOutcome RunProtocolCommand(const QStringList& args);

}  // namespace kelvarn
