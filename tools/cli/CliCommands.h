#pragma once

#include <QByteArray>
#include <QStringList>

namespace kelvarn {

// What a command wrote and how it ended.
struct CliOutcome {
    int exitCode = 0;  // 0 success, 1 file error, 2 wrong usage or unknown name
    QByteArray out;    // for stdout, exactly
    QByteArray err;    // for stderr
};

// Runs one command line (without the program name):
//   table FILE NAME   the text "Kopieren als Text" gives for string table NAME
//   info FILE         the information line of the file
//   chart FILE NAME   every series of chart NAME, points as "x<TAB>y"
// Numbers in tables use the decimal separator of QLocale(); chart points are
// written in the C locale with six decimals.
CliOutcome RunCli(const QStringList& args);

// "kelvarn-cli: <message>." as a line for stderr, and an outcome that ends
// with it and code.
QByteArray CliErrorLine(const QString& message);
CliOutcome CliFailure(int code, const QString& message);

// Why the value of option, a text to be stored rather than a file name, is refused when the
// command line gave bytes in it that are not UTF-8 (a protocol holds UTF-8 only, and strict
// readers of it refuse anything else): "--site: der Wert enthält Bytes, die kein UTF-8 sind
// (0xFF)"; empty for a value in UTF-8.
QString NotUtf8Problem(const QString& option, const QString& value);

}  // namespace kelvarn
