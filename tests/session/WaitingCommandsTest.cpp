// The commands that wait for work behind a window: cell write-backs first, then the rest in the
// order given; a failed work drops only what waited for its success.
#include "session/WaitingCommands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string RunAll(WaitingCommands& waiting, std::string& log) {
    while (std::optional<WaitingCommands::Command> next = waiting.Next())
        (*next)();
    return log;
}

TEST(WaitingCommands, EditsGoFirstThenTheRestInTheirOrder) {
    WaitingCommands waiting;
    std::string log;
    waiting.Add([&] { log += "open "; }, false);
    waiting.AddEdit([&] { log += "edit1 "; });
    waiting.Add([&] { log += "close "; }, true);
    waiting.AddEdit([&] { log += "edit2 "; });
    EXPECT_TRUE(waiting.HasEdits());
    EXPECT_EQ(RunAll(waiting, log), "edit1 edit2 open close ");
    EXPECT_TRUE(waiting.Empty());
}

TEST(WaitingCommands, AFailureDropsOnlyWhatWaitedForItsSuccess) {
    WaitingCommands waiting;
    std::string log;
    waiting.Add([&] { log += "search "; }, false);
    waiting.Add([&] { log += "open-after-save "; }, true);
    waiting.AddEdit([&] { log += "edit "; });
    waiting.DropSuccessOnly();
    EXPECT_EQ(RunAll(waiting, log), "edit search ");
}

} // namespace
