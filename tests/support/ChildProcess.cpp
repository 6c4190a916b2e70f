/*
 * Runs a test program in a child process through posix_spawn, its standard input the read end of a
 * pipe whose write end this object keeps. closeInput ends the pipe; waitForEnd polls for the exit
 * and turns the wait status into a ChildOutcome. `child` is 0 whenever there is nothing to wait
 * for: the spawn failed, or the process was already reaped.
 */
#include "ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

ChildProcess::ChildProcess (const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;

    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));

    argv.push_back (nullptr);

    int toChild[2];

    // O_CLOEXEC keeps both pipe ends out of the child except the stdin copy made by dup2, so the
    // child holds no write end and reads end-of-file once `input` is closed.
    if (::pipe2 (toChild, O_CLOEXEC) != 0)
        return;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, toChild[0], STDIN_FILENO);

    // On failure `child` stays 0, so isRunning is false and waitForEnd returns a not-ended outcome
    // at once.
    if (::posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child = 0;

    posix_spawn_file_actions_destroy (&actions);
    ::close (toChild[0]);
    input = toChild[1];
}

ChildProcess::~ChildProcess()
{
    closeInput();

    // SIGKILL then waitpid, so a program still running is reaped and leaves no zombie.
    if (child > 0)
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, nullptr, 0);
    }
}

void ChildProcess::closeInput()
{
    if (input >= 0)
        ::close (input);

    input = -1;
}

ChildOutcome ChildProcess::waitForEnd (int deadlineSeconds)
{
    ChildOutcome outcome;

    if (child <= 0)
        return outcome;

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (deadlineSeconds);
    int status = 0;

    // WNOHANG returns 0 while the child runs, so the deadline is checked every 5 ms.
    while (::waitpid (child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return outcome; // the destructor kills it

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // Reaped: the destructor must not signal or wait on this pid again.
    child = 0;
    outcome.ended = true;
    outcome.signalled = WIFSIGNALED (status);
    // For example, a program killed by SIGKILL reports signalled with status 9.
    outcome.status = outcome.signalled ? WTERMSIG (status) : WEXITSTATUS (status);
    return outcome;
}

} // namespace casmira::test
