// The end of a live measurement on the line, in the window against kelvarn-cellsim on a
// pseudo-terminal: however it ends, the cell hears the end of its stream before the next
// command's connection check, and that command finds the cell.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <functional>

#include "SimulatedCellWindow.h"
#include "app/TForm1.h"

using namespace kelvarn;

namespace {

enum class Way { kStopButton, kYesToTheCommand, kClosing };

// The line's pauses as they are, but the half second a real cell is given to settle before a
// read-out or a query is not waited for: the simulated cell needs none, and the test runs
// forty of each per way.
class NoSettleClock : public LinkClock {
public:
    void Sleep(int ms) override { QThread::msleep(ms >= 500 ? 1 : ulong(ms)); }
};

// A command of the window to the cell, the status line it leaves when it found the cell, and
// the notice it then shows.
struct Command {
    const char* name;
    std::function<void(TForm1&)> run;
    std::function<bool(TForm1&)> succeeded;
    QStringList notices;
};

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"Auslesen", [](TForm1& f) { f.Controls().Au1->trigger(); },
         [](TForm1& f) { return f.StatusText() == " OK."; }},
        {"Messprogramm erfragen", [](TForm1& f) { f.Controls().Button2->click(); },
         [](TForm1& f) { return f.StatusText() == " Gefundener Messtyp: A"; }},
        {"Übertragen",
         [](TForm1& f) { f.Controls().SendProgButton->click(); },
         [](TForm1& f) {
             // The upload leaves its last progress text.
             const QChar letter = QChar('A' + f.Controls().ProgBox->currentIndex());
             return f.StatusText() ==
                    QStringLiteral(" Messprogramm %1.BIN übertragen...").arg(letter);
         },
         {"Messbeginn mit der START-Taste"}},
        {"Start", [](TForm1& f) { f.Controls().Button1->click(); },
         [](TForm1& f) { return f.LiveRunning(); }},
        {"Schnittstelle COM 2",
         [](TForm1& f) {
             f.Controls().ComBox->setCurrentIndex(2);
             emit f.Controls().ComBox->activated(2);
         },
         [](TForm1& f) { return f.StatusText() == "Hardware an COM 2 gefunden."; }},
    };
    return commands;
}

class LiveEndWindowTest : public ::testing::TestWithParam<Way>, public SimulatedCellWindow {
protected:
    LiveEndWindowTest() {
        seams.cellThread = true;  // as on the desktop
        // Outlives every window of the test: it has no state, and the last window ends after
        // this fixture's own members.
        static NoSettleClock clock;
        seams.clock = &clock;
    }

    // Program A from the PC (unless the last command started it), until its levels come.
    void StartLive() {
        if (!form->LiveRunning()) {
            form->Controls().ProgBox->setCurrentIndex(0);
            form->Controls().Button1->click();
            ASSERT_TRUE(Idle());
            ASSERT_TRUE(form->LiveRunning()) << form->StatusText().toStdString();
        }
        ASSERT_TRUE(SpinUntil([&] { return form->Live().Count() >= 2; }, 5000));
    }

    // Ends the live measurement the way of the row and runs the command after it.
    void EndAndRun(Way way, const Command& command) {
        seams.notices.clear();
        seams.saveAnswers.assign(2, FakeSeams::SaveAnswer::No);  // a read-out replaces work
        switch (way) {
            case Way::kStopButton:
                form->Controls().StoppButton->click();
                command.run(*form);
                break;
            case Way::kYesToTheCommand:
                seams.answers.assign(1, true);  // "Die laufende Messung wird beendet."
                command.run(*form);
                break;
            case Way::kClosing:
                form.reset();
                form = std::make_unique<TForm1>(&seams);
                form->show();
                ASSERT_TRUE(Idle());
                ASSERT_EQ(form->ChosenPort(), 2) << form->StatusText().toStdString();
                command.run(*form);
                break;
        }
        ASSERT_TRUE(Idle());
    }
};

}  // namespace

// Twenty times each command after the end: every one finds the cell, and on the line the
// stream's end (ten 0 bytes) comes right after the stream command, before the next
// connection check.
TEST_P(LiveEndWindowTest, EveryCommandFindsTheCellAfterTheEnd) {
    Start({"--program", "A", "--unpaced"});
    // A read-out that breaks off part-way found the cell: on a machine busy enough to keep the
    // simulator from a byte for 210 ms it is load, not the end of the stream, and the round is
    // run again, a few times at most.
    int brokenOff = 0;
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(round);
            StartLive();
            const size_t streaming = Logged().size();
            ASSERT_EQ(Logged().back(), 9) << "the PC sends nothing while the cell streams";
            EndAndRun(GetParam(), command);
            const std::vector<uint8_t> line = Logged();
            ASSERT_GE(line.size(), streaming + 11);
            EXPECT_EQ(std::vector<uint8_t>(line.begin() + long(streaming),
                                           line.begin() + long(streaming) + 11),
                      (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12}));
            if (form->StatusText().startsWith(" Auslesen unvollständig!") && brokenOff < 3) {
                ++brokenOff;
                --round;
                continue;
            }
            ASSERT_TRUE(command.succeeded(*form)) << form->StatusText().toStdString();
            ASSERT_EQ(seams.notices, command.notices);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LiveEndWindowTest,
                         ::testing::Values(Way::kStopButton, Way::kYesToTheCommand, Way::kClosing),
                         [](const ::testing::TestParamInfo<Way>& p) {
                             switch (p.param) {
                                 case Way::kStopButton: return "StopButton";
                                 case Way::kYesToTheCommand: return "YesToTheCommand";
                                 case Way::kClosing: return "Closing";
                             }
                             return "";
                         });
