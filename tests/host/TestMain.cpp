#include <OfflineRenderer.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // The main thread becomes JUCE's message thread, where VST2 instances are created.
    casmira::host::HostEnvironment environment;
    return RUN_ALL_TESTS();
}
