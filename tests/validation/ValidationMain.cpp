// The validation suite's entry point: this thread becomes the framework's message thread, where
// a host creates, configures and destroys plug-in instances; audio and other host activity run
// on threads of their own, as in a host.
#include <OfflineRenderer.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    casmira::host::HostEnvironment environment;
    return RUN_ALL_TESTS();
}
