#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace casmira::test
{

/** How a child process ended: "clean" for exit status 0, else what happened to it. */
struct ChildOutcome
{
    bool ended = false;
    bool signalled = false;
    int status = 0; // the exit status, or the signal's number

    bool isClean() const { return ended && ! signalled && status == 0; }
    std::string describe() const;
};

//==============================================================================
/**
    A program run in a process of its own, its standard input a pipe from this object:
    closing it is the test's way to tell the program to go on. A program still running
    when this object goes is killed.
*/
class ChildProcess
{
public:
    /** Starts the program; the arguments begin with the program's path. */
    explicit ChildProcess (const std::vector<std::string>& arguments);
    ~ChildProcess();

    bool isRunning() const { return child > 0; }

    /** Closes the program's standard input. */
    void closeInput();

    /** Waits for the program's end. One that runs past the deadline is killed and reported
        as not ended, so a hang never hangs the test.
    */
    ChildOutcome waitForEnd (int deadlineSeconds = 60);

private:
    pid_t child = 0;
    int input = -1;

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;
};

} // namespace casmira::test
