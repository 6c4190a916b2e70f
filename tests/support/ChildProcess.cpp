#include "ChildProcess.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace casmira::test
{

std::string ChildOutcome::describe() const
{
    if (! ended)
        return "still running at the deadline";

    if (signalled)
        return "killed by signal " + std::to_string (status);

    return status == 0 ? "clean" : "exit status " + std::to_string (status);
}

ChildOutcome runToEnd (const std::vector<std::string>& arguments, int deadlineSeconds)
{
    std::vector<char*> argv;

    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));

    argv.push_back (nullptr);

    ChildOutcome outcome;
    pid_t child = 0;

    if (posix_spawn (&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    {
        outcome.ended = true;
        outcome.status = 127;
        return outcome;
    }

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (deadlineSeconds);
    int status = 0;

    while (waitpid (child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > giveUp)
        {
            kill (child, SIGKILL);
            waitpid (child, &status, 0);
            return outcome;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    outcome.ended = true;
    outcome.signalled = WIFSIGNALED (status);
    outcome.status = outcome.signalled ? WTERMSIG (status) : WEXITSTATUS (status);
    return outcome;
}

} // namespace casmira::test
