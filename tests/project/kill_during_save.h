#pragma once
// A save in a child process killed with SIGKILL at random moments: what a power cut or a killed
// program does to a file being written.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

struct TKillPlan {
    int Rounds;
    unsigned Seed;
    double From, To;  // the kills fall between these fractions of the time a whole save takes
};

// Prepare readies a round in this process; the child then runs Save. A first round is not killed:
// it times a whole save and must finish with "new". After each killed round Outcome names what the
// file holds ("old", "new" or anything else, which fails); Finished says whether the child got to
// its end before the kill, and then only "new" will do. The outcomes are printed.
inline void KillDuringSave(const TKillPlan& Plan, const std::function<void()>& Prepare,
                           const std::function<bool()>& Save, const std::function<std::string()>& Outcome)
{
    const auto inChild = [&] {
        const pid_t child = fork();
        if (child == 0)
            _exit(Save() ? 0 : 1);
        return child;
    };
    Prepare();
    const auto started = std::chrono::steady_clock::now();
    const pid_t timed = inChild();
    ASSERT_GT(timed, 0);
    int timedStatus = 0;
    ASSERT_EQ(waitpid(timed, &timedStatus, 0), timed);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_TRUE(WIFEXITED(timedStatus) && WEXITSTATUS(timedStatus) == 0);
    ASSERT_EQ(Outcome(), "new");

    std::mt19937 random(Plan.Seed);
    std::uniform_int_distribution<long> delay(static_cast<long>(took.count() * Plan.From),
                                              static_cast<long>(took.count() * Plan.To));
    std::map<std::string, int> outcomes;
    for (int round = 0; round < Plan.Rounds; ++round) {
        SCOPED_TRACE(round);
        Prepare();
        const pid_t child = inChild();
        ASSERT_GT(child, 0);
        usleep(static_cast<useconds_t>(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string outcome = Outcome();
        EXPECT_TRUE(outcome == "old" || outcome == "new") << outcome;
        if (WIFEXITED(status)) {
            EXPECT_EQ(outcome, "new");
        }
        ++outcomes[outcome];
    }
    std::cout << "a save took " << took.count() << " us; ";
    for (const auto& [outcome, count] : outcomes)
        std::cout << count << " x " << outcome << "; ";
    std::cout << "\n";
}
