/*
 * Gives the tests their gtest checks: a bit-for-bit comparison of two renderings, a sanity check
 * built on OutputCheck, and an allocation watch. The watch takes the process-wide counters when it
 * is constructed and compares them in verify, so it must exist before the process calls it is
 * meant to cover.
 */
#pragma once

#include "ValidationSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace casmira::test
{
/** Fails unless both renderings hold the same samples, bit for bit. */
inline void expectIdentical (const juce::AudioBuffer<double>& actual, const juce::AudioBuffer<double>& expected,
                             const std::string& what)
{
    /* ASSERT returns on a shape mismatch, so the reads below never run past either buffer. */
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels()) << what;
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples()) << what;

    for (int channel = 0; channel < actual.getNumChannels(); ++channel)
    {
        const auto* a = actual.getReadPointer (channel);
        const auto* b = expected.getReadPointer (channel);

        /* This compares bits, not values: 0.0 and -0.0 differ, while equal NaN patterns match. */
        if (std::memcmp (a, b, sizeof (double) * (size_t) actual.getNumSamples()) == 0)
            continue;

        /* FAIL returns, so only the first differing sample is reported. */
        for (int i = 0; i < actual.getNumSamples(); ++i)
            if (std::memcmp (a + i, b + i, sizeof (double)) != 0)
                FAIL() << what << ": first difference at channel " << channel << ", sample " << i
                       << " (" << a[i] << " against " << b[i] << ")";
    }
}

/** Fails if any output sample is not finite, subnormal or beyond ±1.5. */
inline void expectSane (const juce::AudioBuffer<double>& output, Precision precision, const std::string& what)
{
    OutputCheck check;
    check.inspect (output, precision);
    EXPECT_TRUE (check.passed()) << what << ": " << check.report();
}

/** Counts the plug-in's allocations inside process calls made while it lives. */
struct NoAllocationsWhileProcessing
{
    std::size_t allocationsBefore = allocationsInProcessCalls();
    std::size_t callsBefore = processCallsSeen();

    void verify (const std::string& what) const
    {
        EXPECT_GT (processCallsSeen(), callsBefore) << what << ": the plug-in's process calls were not seen";
        /* The counters cover every instance's process calls during the interval, not just one
           plug-in's. */
        EXPECT_EQ (allocationsInProcessCalls() - allocationsBefore, 0u) << what << ": heap allocations on the audio thread";
    }
};
}
