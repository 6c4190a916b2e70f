#include "editor/UpdateCheck.h"

#include "editor/ModuleReference.h"
#include "editor/RunningUpdateChecks.h"

#include <system_error>
#include <thread>

namespace casmira
{

#ifndef CASMIRA_UPDATE_ROOT
#error "CASMIRA_UPDATE_ROOT must name the update server's root address"
#endif

namespace UpdateCheck
{
    namespace
    {
        constexpr int maximumRedirects = 5;
        constexpr int newerVersionStatus = 202;

        static_assert (RunningUpdateChecks::longestWaitAtExitMs <= connectionTimeoutMs);

        struct Reply
        {
            bool arrived = false;
            int status = 0;
            juce::String location;
        };

        /** One GET of the address, redirects left to the caller. The end of the process may call
            it off while it waits, which counts as no reply.
        */
        Reply ask (const juce::String& address)
        {
            auto& running = RunningUpdateChecks::get();

            juce::WebInputStream request (juce::URL (address), false);
            request.withConnectionTimeout (connectionTimeoutMs)
                .withNumRedirectsToFollow (0);

            if (! running.adopt (request))
                return {};

            const auto connected = request.connect (nullptr);
            running.release (request);

            if (! connected || request.isError())
                return {};

            return { true, request.getStatusCode(), request.getResponseHeaders()["Location"] };
        }

        bool isRedirect (int status)
        {
            return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        }

        /** Whether the text opens with a scheme name and its colon, like "ftp:". */
        bool startsWithScheme (const juce::String& text)
        {
            const auto colon = text.indexOfChar (':');

            if (colon <= 0 || ! juce::CharacterFunctions::isLetter (text[0]))
                return false;

            for (int i = 1; i < colon; ++i)
                if (! (juce::CharacterFunctions::isLetterOrDigit (text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
                    return false;

            return true;
        }
    }

    juce::String serverRoot()
    {
        return CASMIRA_UPDATE_ROOT;
    }

    juce::String requestAddress (const juce::String& root)
    {
        const auto separator = root.endsWithChar ('/') ? "" : "/";
        return root + separator + "casmira_update.php?v=" + JucePlugin_VersionString;
    }

    juce::String redirectTarget (const juce::String& address, const juce::String& location)
    {
        const auto target = location.trim();
        const auto authorityStart = address.indexOf ("://") + 3;
        const auto pathStart = [&] {
            const auto end = address.indexOfAnyOf ("/?#", authorityStart);
            return end < 0 ? address.length() : end;
        }();

        const auto scheme = address.substring (0, authorityStart - 3);
        const auto origin = address.substring (0, pathStart);
        const auto withoutQuery = address.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);

        juce::String resolved;

        if (startsWithScheme (target))
            resolved = target;
        else if (target.startsWith ("//"))
            resolved = scheme + ":" + target;
        else if (target.startsWithChar ('/'))
            resolved = origin + target;
        else if (target.startsWithChar ('?'))
            resolved = withoutQuery + target;
        else
            resolved = (withoutQuery.length() > pathStart ? withoutQuery.upToLastOccurrenceOf ("/", true, false)
                                                          : origin + "/")
                       + target;

        // Anything but the web's own schemes could make the check speak another protocol.
        if (resolved.startsWithIgnoreCase ("http://") || resolved.startsWithIgnoreCase ("https://"))
            return resolved;

        return {};
    }

    void checkForUpdate (const SharedUpdateFlag& flag, const juce::String& root)
    {
        auto address = requestAddress (root);

        for (int redirects = 0;; ++redirects)
        {
            const auto reply = ask (address);

            if (! reply.arrived)
                return;

            if (! isRedirect (reply.status) || reply.location.isEmpty())
            {
                flag->isSet.store (reply.status == newerVersionStatus);
                return;
            }

            // A redirect beyond the last one allowed, or to another scheme, ends the check like
            // a request that got no reply.
            if (redirects == maximumRedirects)
                return;

            address = redirectTarget (address, reply.location);

            if (address.isEmpty())
                return;
        }
    }

    int checksInFlight()
    {
        return RunningUpdateChecks::get().inFlight();
    }

    void startInBackground (SharedUpdateFlag flag, const juce::String& root)
    {
        auto& running = RunningUpdateChecks::get();

        // Taken here, while the host certainly holds the library, and handed to the thread.
        auto module = ModuleReference::toThisModule();
        running.begin();

        try
        {
            std::thread ([flag = std::move (flag), root = juce::String (root), module = std::move (module), &running]() mutable {
                module.keepLoadedUntilThreadEnds();
                checkForUpdate (flag, root);

                // Nothing of the check may outlive end(): the process may be ending right then.
                flag.reset();
                root = {};
                running.end();
            }).detach();
        }
        catch (const std::system_error&)
        {
            // No thread, no check: the badge simply never shows.
            running.end();
        }
    }
}

} // namespace casmira
