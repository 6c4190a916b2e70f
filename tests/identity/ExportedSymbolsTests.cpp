// What the binary shows a host besides its entry points: nothing. Plug-ins share a host process,
// so any further exported symbol could bind to another plug-in's, and GNU unique symbols would
// keep the library from ever unloading.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>

namespace casmira::test
{

namespace
{
    /** The defined symbols in the binary's dynamic symbol table, as binutils' nm lists them. */
    std::set<std::string> exportedSymbols (const std::string& binary)
    {
        std::set<std::string> names;
        const auto command = "nm -D --defined-only --format=posix '" + binary + "' 2>/dev/null";

        if (auto* pipe = popen (command.c_str(), "r"))
        {
            char line[4096];

            while (std::fgets (line, sizeof line, pipe) != nullptr)
            {
                std::string name (line);
                name = name.substr (0, name.find (' '));

                // The version node the linker script defines is listed as an absolute symbol.
                if (! name.empty() && name.find ('@') == std::string::npos)
                    names.insert (name);
            }

            pclose (pipe);
        }

        return names;
    }
}

TEST (ExportedSymbols, AreTheTwoEntryPointsAndNothingElse)
{
    EXPECT_EQ (exportedSymbols (CASMIRA_PLUGIN_BINARY), (std::set<std::string> { "VSTPluginMain", "main" }));
}

TEST (ExportedSymbols, LeaveTheLibraryFreeToUnload)
{
    auto* handle = dlopen (CASMIRA_PLUGIN_BINARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    ASSERT_NE (dlsym (handle, "VSTPluginMain"), nullptr);
    EXPECT_EQ (dlsym (handle, "createPluginFilter"), nullptr);
    dlclose (handle);

    EXPECT_EQ (dlopen (CASMIRA_PLUGIN_BINARY, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the library stayed loaded after its last handle was closed";
}

} // namespace casmira::test
