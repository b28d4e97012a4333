#pragma once

// The usage text of every command of kelvarn-cli, in one table: the general help lists each
// command's lines, a command's own --help shows the same lines and what it explains further, so
// the two cannot differ.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelvarn {

// The general usage: every command's lines, in the order of the table.
QByteArray CliUsage();

// The usage of one command, with what only its own help explains; empty for an unknown
// command.
QByteArray CommandUsage(const QString& command);

// Whether the arguments after the command ask for its help: "--help" or "-h" before a "--".
bool AsksForHelp(const QStringList& args);

}  // namespace kelvarn
