#pragma once

#include "editor/UpdateFlag.h"

#include <juce_core/juce_core.h>

namespace casmira
{

//==============================================================================
/**
    Asks the maker's update server, once per editor and in the background, whether a
    newer version than this one has been published. The server answers by status code
    alone: 202 means yes.
*/
namespace UpdateCheck
{
    /** The update server's root address this build was made with. */
    juce::String serverRoot();

    /** The request's address: the root, then "casmira_update.php?v=" and this version. */
    juce::String requestAddress (const juce::String& root);

    /** How long a request may take to connect, and to go on with no reply coming. */
    constexpr int connectionTimeoutMs = 3000;

    /** Where a redirect from the address to the location leads: the location resolved against
        the address, or an empty text unless that is an http or https address.
    */
    juce::String redirectTarget (const juce::String& address, const juce::String& location);

    /** One GET of the request address under the given root: a reply with status 202 stores
        true in the flag, any other status false, and no connection leaves the flag alone.
        Redirects to http and https addresses are followed, five at most, each with the same
        time-out; one elsewhere, or a sixth, ends the check like a failed connection. The
        status of the last reply is the one that counts, and no reply's body is ever read.
        Blocks until the reply or the failure.
    */
    void checkForUpdate (const SharedUpdateFlag& flag, const juce::String& root);

    /** Runs checkForUpdate on a detached thread of its own, which keeps its own reference
        to the flag and to the plug-in's code. Goes on without a check when no thread can be
        started.
    */
    void startInBackground (SharedUpdateFlag flag, const juce::String& root = serverRoot());

    /** How many background checks have started and not yet finished. */
    int checksInFlight();
}

} // namespace casmira
