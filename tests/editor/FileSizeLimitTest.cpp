// A save past the shell's file-size limit (ulimit -f) fails like any other write: the program
// started as the real one starts is not killed by SIGXFSZ, shows the write-error message and
// keeps the image. Each row runs in a child process, under the limit.
#include "tests/support/EditingFixture.h"

#include "platform/Application.h"
#include "platform/Menu.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string kWriteError = "Eroare scriere. Probabil fisierul este deja deschis !";
const std::string kOld = "previous";

struct Limited {
    const char* name;
    // Prepares the folder; true when the save is a Save As to a new file.
    bool (*arrange)(const TempDir& dir);
};

void PrintTo(const Limited& limited, std::ostream* out) {
    *out << limited.name;
}

// Waits for the child; its exit status, or -signal when a signal ended it.
int Wait(pid_t child) {
    for (int waited = 0; waited < 600; ++waited) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -SIGKILL;
}

} // namespace

class FileSizeLimit : public EditingFixture, public testing::WithParamInterface<Limited> {};

TEST_P(FileSizeLimit, SaveFailsWithTheMessageAndKeepsTheImage) {
    const std::string image(1 << 20, 'n');
    OpenBytes(image);
    dir.Write("data.bin", kOld);
    const bool saveAs = GetParam().arrange(dir);
    const pid_t child = ::fork();
    if (child == 0) {
        // The signal as a shell hands it over, then the start-up.
        std::signal(SIGXFSZ, SIG_DFL);
        Application->Initialize();
        rlimit small{};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = rlim_t{64} * 1024;
        ::setrlimit(RLIMIT_FSIZE, &small);
        if (saveAs)
            host.saveReplies.push_back(dir.File("new.bin"));
        else
            host.questionReplies.push_back(TModalResult::mrYes); // overwrite the changed file
        (saveAs ? form->SaveAs1 : form->Sve1)->Click();
        const bool kept = host.messages == std::vector<std::string>{kWriteError} &&
                          ImageBytes() == image && dir.Read("data.bin") == kOld;
        ::_exit(kept ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    const int status = Wait(child);
    EXPECT_NE(status, -SIGXFSZ) << "killed by SIGXFSZ";
    EXPECT_EQ(status, 0) << "message, image or old file not kept";
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.bin")));
}

INSTANTIATE_TEST_SUITE_P(
    Saves, FileSizeLimit,
    testing::Values(Limited{"Save", [](const TempDir&) { return false; }},
                    Limited{"SaveInPlace",
                            [](const TempDir& dir) {
                                std::filesystem::create_hard_link(dir.File("data.bin"),
                                                                  dir.File("link.bin"));
                                return false;
                            }},
                    Limited{"SaveAsANewFile", [](const TempDir&) { return true; }}),
    [](const auto& info) { return std::string(info.param.name); });
