#pragma once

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

/** Starts the program with the arguments (the program's path first) and waits for its end.
    One that runs past the deadline is killed and reported as not ended, so a hang never hangs
    the test.
*/
ChildOutcome runToEnd (const std::vector<std::string>& arguments, int deadlineSeconds = 60);

} // namespace casmira::test
