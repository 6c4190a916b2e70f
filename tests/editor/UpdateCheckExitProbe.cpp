// Starts an update check against the root it is given, waits until its standard input closes,
// then returns from main, the check still waiting for its answer: what a host does when it quits.
#include "editor/UpdateCheck.h"

#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    casmira::UpdateCheck::startInBackground (std::make_shared<casmira::UpdateFlag>(), argv[1]);

    char ignored;

    while (::read (STDIN_FILENO, &ignored, 1) > 0)
    {
    }

    return 0;
}
