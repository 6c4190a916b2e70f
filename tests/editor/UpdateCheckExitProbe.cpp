// Starts an update check against the root it is given, waits until its standard input closes,
// then returns from main, the check still waiting for its answer: what a host does when it quits.
// Exits with status 3 when the plug-in's own exit handlers have gone by and the check still
// holds its flag, that is, still runs while the rest of the process is torn down.
#include "editor/UpdateCheck.h"

#include <cstdlib>
#include <unistd.h>

namespace
{
std::weak_ptr<casmira::UpdateFlag> checksFlag;

void failIfTheCheckStillRuns()
{
    if (! checksFlag.expired())
        std::_Exit (3);
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    // Registered before the check makes the plug-in's statics, so it runs after their ends.
    std::atexit (failIfTheCheckStillRuns);

    auto flag = std::make_shared<casmira::UpdateFlag>();
    checksFlag = flag;
    casmira::UpdateCheck::startInBackground (std::move (flag), argv[1]);

    char ignored;

    while (::read (STDIN_FILENO, &ignored, 1) > 0)
    {
    }

    return 0;
}
