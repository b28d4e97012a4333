// The man pages describe what the programs' --help offers: kelvarn-cli's every command, every
// option of a command (in the general help and in each command's own) and every table and chart
// name; kelvarn-cellsim's and kelvarn's every option. An option added without its description
// fails here.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include "cli_support.h"

using namespace kelvarn::test;

namespace {

QString ManPage(const char* name) {
    QFile f(QStringLiteral(KELVARN_SOURCE_DIR "/dist/man/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QSet<QString> Matches(const QString& text, const QString& pattern) {
    QSet<QString> found;
    auto it = QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(text);
    while (it.hasNext()) found.insert(it.next().captured(1));
    return found;
}

// The command lines of --help: "  kelvarn-cli COMMAND ...".
QSet<QString> HelpCommands(const QString& help) {
    return Matches(help, QStringLiteral("^\\s+kelvarn-cli ([a-z]+)"));
}

// The commands the man page describes: the first word of each tagged paragraph (".TP") of the
// section DESCRIPTION.
QSet<QString> ManCommands(const QString& page) {
    const qsizetype from = page.indexOf(QLatin1String("\n.SH DESCRIPTION"));
    const qsizetype to = page.indexOf(QLatin1String("\n.SH "), from + 1);
    return Matches(page.mid(from, to - from), QStringLiteral("^\\.TP\\n\\.B[IR]? \"?([a-z]+)"));
}

// The page without roff's font changes ("\fB") and with plain dashes for "\-".
QString Plain(QString page) {
    page.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
    return page.replace(QLatin1String("\\-"), QLatin1String("-"));
}

// The names of wanted that in does not hold as whole names, in order.
QStringList Missing(const QSet<QString>& wanted, const QString& in) {
    QStringList missing;
    for (const QString& w : wanted)
        if (!in.contains(QRegularExpression(QStringLiteral("(?<![-\\w])") +
                                            QRegularExpression::escape(w) +
                                            QStringLiteral("(?![-\\w])"))))
            missing << w;
    missing.sort();
    return missing;
}

// The option words of a help text: "--name" and "-x", each standing alone.
QSet<QString> Options(const QString& help) {
    return Matches(help, QStringLiteral("(?<![-\\w])(--?[a-z][a-z0-9-]*)(?![\\w])"));
}

// What a program other than kelvarn-cli prints for --help, without a display.
QString ProgramHelp(const char* path) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVARN_BIN_DIR) + QLatin1String(path), {QStringLiteral("--help")});
    if (!p.waitForFinished(30000)) {
        p.kill();
        return {};
    }
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

}  // namespace

TEST(ManPage, KelvarnCliDescribesEveryOptionOfEachCommandsHelp) {
    const QString page = Plain(ManPage("kelvarn-cli.1"));
    ASSERT_FALSE(page.isEmpty());
    const CliRun general = RunKelvarnCli({QStringLiteral("--help")});
    ASSERT_EQ(general.exitCode, 0);
    const QSet<QString> commands = HelpCommands(QString::fromUtf8(general.out));
    ASSERT_GE(commands.size(), 12);
    EXPECT_EQ(Missing(Options(QString::fromUtf8(general.out)), page).join(' ').toStdString(), "");
    for (const QString& command : commands) {
        SCOPED_TRACE(command.toStdString());
        const CliRun run = RunKelvarnCli({command, QStringLiteral("--help")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QSet<QString> options = Options(QString::fromUtf8(run.out));
        EXPECT_EQ(Missing(options, page).join(' ').toStdString(), "");
    }
}

TEST(ManPage, EveryOtherProgramDescribesEveryOptionOfItsHelp) {
    struct Program {
        const char* path;
        const char* page;
        int atLeast;  // options its help is known to have, so that an empty help cannot pass
    };
    const Program programs[] = {{"/tools/cellsim/kelvarn-cellsim", "kelvarn-cellsim.1", 20},
                                {"/kelvarn", "kelvarn.1", 4}};
    for (const Program& program : programs) {
        SCOPED_TRACE(program.page);
        const QString help = ProgramHelp(program.path);
        const QSet<QString> options = Options(help);
        EXPECT_GE(options.size(), program.atLeast) << help.toStdString();
        const QString page = Plain(ManPage(program.page));
        ASSERT_FALSE(page.isEmpty());
        EXPECT_EQ(Missing(options, page).join(' ').toStdString(), "");
    }
}

TEST(ManPage, KelvarnCliDescribesEveryCommandOfItsHelp) {
    const CliRun run = RunKelvarnCli({QStringLiteral("--help")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString help = QString::fromUtf8(run.out);
    const QString page = ManPage("kelvarn-cli.1");
    ASSERT_FALSE(page.isEmpty());

    const QSet<QString> helpCommands = HelpCommands(help);
    // A help text that lists no commands would pass anything.
    ASSERT_GE(helpCommands.size(), 12) << help.toStdString();
    QStringList helpList = helpCommands.values(), manList = ManCommands(page).values();
    helpList.sort();
    manList.sort();
    EXPECT_EQ(manList.join(' ').toStdString(), helpList.join(' ').toStdString());

    // The options of the commands and the names of the tables and charts.
    const QSet<QString> options =
        Matches(help, QStringLiteral("(--[a-z-]+)")) - QSet<QString>{QStringLiteral("--help"),
                                                                     QStringLiteral("--help-all"),
                                                                     QStringLiteral("--version")};
    EXPECT_EQ(Missing(options, Plain(page)).join(' ').toStdString(), "");
    const QSet<QString> names =
        Matches(help, QStringLiteral("\\b((?:[Gg]rid|Chart)[A-Za-z0-9]*)\\b"));
    EXPECT_EQ(Missing(names, Plain(page)).join(' ').toStdString(), "");
}

// The programs without a window offer no --help-all: Qt's extra options are for windows, and
// a --help-all that printed --help again would promise what it does not give.
TEST(ManPage, OnlyTheWindowOffersHelpAll) {
    for (const char* path : {"/tools/cli/kelvarn-cli", "/tools/cellsim/kelvarn-cellsim"}) {
        SCOPED_TRACE(path);
        const QString help = ProgramHelp(path);
        ASSERT_FALSE(help.isEmpty());
        EXPECT_FALSE(help.contains(QStringLiteral("--help-all")));
        QProcess p;
        p.start(QStringLiteral(KELVARN_BIN_DIR) + QLatin1String(path),
                {QStringLiteral("--help-all")});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
    // The window's --help-all shows Qt's options beside its own.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVARN_BIN_DIR "/kelvarn"), {QStringLiteral("--help-all")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("--qmljsdebugger"));
}
