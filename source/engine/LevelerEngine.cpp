#include "LevelerEngine.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

namespace casmira
{

// The two dynamics stages run twice per frame; as calls they cost more than a fifth of the frame
// (spilled state, outputs through memory), so they are folded into processSample.
#if defined(__GNUC__)
#define CASMIRA_ALWAYS_INLINE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
#define CASMIRA_ALWAYS_INLINE __forceinline
#else
#define CASMIRA_ALWAYS_INLINE inline
#endif

namespace
{
    // Literal rather than std::log (10.0) so it is a compile-time constant; the two are equal.
    constexpr double ln10 = 2.302585092994045684;
    constexpr double twoPi = 6.283185307179586;

    /** Whether a value is a normal number: written as comparisons (false for NaN), so it inlines
        to a few instructions.
    */
    inline bool isNormal (double value) noexcept
    {
        const double magnitude = std::fabs (value);
        return magnitude >= DBL_MIN && magnitude <= DBL_MAX;
    }

    /** Keeps normal numbers; zeros of either sign, subnormals, infinities and NaN become +0. */
    inline double flush (double value) noexcept
    {
        return isNormal (value) ? value : 0.0;
    }

    /** std::fmax, inlined: the larger value, a NaN operand ignored, the second one on a tie. */
    inline double larger (double x, double y) noexcept
    {
        if (x != x)
            return y;

        if (y != y)
            return x;

        return x > y ? x : y;
    }

    /** 10^(dB/20), always through exp so every caller gets the same bits. */
    inline double decibelsToGain (double decibels) noexcept
    {
        return std::exp (ln10 * (decibels / 20.0));
    }

    struct ModeSettings
    {
        double attackMs;   // presence rise time over the full 0..1 range
        double releaseMs;  // presence fall time over the full 0..1 range
        double threshold;  // linear side-chain level at which presence starts to rise
        double boostRange; // linear gain added at full presence
    };

    // Depend only on the mode, so worked out once rather than per sample.
    const ModeSettings normalMode { 10.0, 350.0, decibelsToGain (-45.0), decibelsToGain (20.0) };
    const ModeSettings vocalMode { 8.0, 500.0, decibelsToGain (-55.0), decibelsToGain (10.0) };

    constexpr double compressorReleaseMs = 800.0;
    constexpr double limiterReleaseMs = 500.0;

    constexpr double compressorThresholdDb = 0.0;
    constexpr double compressorAttackMs = 0.6;
    constexpr double limiterThresholdDb = -0.01;
    constexpr double limiterAttackMs = 0.001; // makes the detector follow its peak state almost at once

    constexpr double stageRatio = 100.0;
    constexpr double stageKneeDb = 0.01;

    // Side-chain samples above this (+120 dBFS) count as a burst that the running sums cannot
    // forget exactly; see trackBursts().
    constexpr double burstLevel = 1.0e6;

    /** A sum of absolute values is never negative, and is held finite when huge ones overflow it. */
    inline double keptInRange (double sum) noexcept
    {
        if (! (sum > 0.0))
            return 0.0;

        return sum > DBL_MAX ? DBL_MAX : sum;
    }

    /** A stage's static gain reduction in dB for one input sample (already flushed).

        Two regions only: the knee width just moves the onset to T - W/2, which gives levels
        between there and T a tiny negative reduction (a gain a hair above 1). Below 0.99 (about
        -0.09 dB, far below either stage's onset whatever log10's last bit) the level, -160 dB for
        silence, is its own target, so the reduction is exactly +0 and no logarithm is needed.
    */
    inline double gainReductionFor (double x, double thresholdDb) noexcept
    {
        if (std::fabs (x) < 0.99)
            return 0.0;

        const double level = flush (20.0 * std::log10 (std::fabs (x)));
        const double d = level - thresholdDb;
        double target = level;

        if (! (2.0 * d < -stageKneeDb))
            target = flush (d / stageRatio + thresholdDb);

        return level - target;
    }

    constexpr int slotIndex (int stage, int channel) noexcept { return channel * 4 + stage; }
    constexpr bool isValidSlot (int stage, int channel) noexcept { return stage >= 0 && stage < 4 && channel >= 0 && channel < 2; }
}

//==============================================================================
LevelerEngine::LevelerEngine() = default;
LevelerEngine::~LevelerEngine() = default;

void LevelerEngine::reset()
{
    // Release before allocating, so a failed allocation cannot leave an old ring reachable.
    leftRing.reset();
    rightRing.reset();

    const auto length = static_cast<std::size_t> (effectiveWindowLength());
    leftRing = std::make_unique<double[]> (length); // value-initialised: all zero
    rightRing = std::make_unique<double[]> (length);

    for (int s = 0; s < 2; ++s)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            smoothedReduction[s][ch] = 0.0;
            peakReduction[s][ch] = 0.0;
        }

        cachedSampleRate[s] = 0.0;
        cachedReleaseMs[s] = 0.0;
        attackCoefficient[s] = 0.0;
        releaseCoefficient[s] = 0.0;
    }

    presence = 0.0;
    ringPosition = 0;
    leftEvicted = rightEvicted = 0.0;
    leftSum = rightSum = 0.0;
    samplesUntilBurstLeaves = 0;

    for (int i = 0; i < 8; ++i)
    {
        b0[i] = b1[i] = b2[i] = a1[i] = a2[i] = 0.0;
        x1[i] = x2[i] = y1[i] = y2[i] = 0.0;
    }
}

//==============================================================================
void LevelerEngine::setLowPass (double frequencyHz, double q, double sampleRate, int stage, int channel)
{
    setSection (false, frequencyHz, q, sampleRate, stage, channel);
}

void LevelerEngine::setHighPass (double frequencyHz, double q, double sampleRate, int stage, int channel)
{
    setSection (true, frequencyHz, q, sampleRate, stage, channel);
}

void LevelerEngine::setSection (bool highPass, double frequencyHz, double q, double sampleRate, int stage, int channel)
{
    if (! isValidSlot (stage, channel))
        return;

    const double w = (frequencyHz * twoPi) / sampleRate;
    const double c = std::cos (w);
    const double s = std::sin (w);
    const double alpha = s / (q + q);
    const double k = 1.0 / (alpha + 1.0);

    const int i = slotIndex (stage, channel);
    a1[i] = (-2.0 * c) * k;
    a2[i] = (1.0 - alpha) * k;
    b0[i] = ((highPass ? 1.0 + c : 1.0 - c) * k) * 0.5;
    b2[i] = b0[i];
    b1[i] = (highPass ? -2.0 : 2.0) * b0[i];
}

inline double LevelerEngine::processBiquad (int stage, int channel, double x)
{
    const int i = slotIndex (stage, channel);
    const double sum = (((b1[i] * x1[i] + b0[i] * x) + b2[i] * x2[i]) - a1[i] * y1[i]) - a2[i] * y2[i];
    double y = sum;

    if (! isNormal (sum))
    {
        // Only states near the top of the double range can overflow. Flushing that output alone
        // would leave the section ringing at the overflow edge forever, so it starts afresh.
        if (! std::isfinite (sum))
        {
            x1[i] = x2[i] = y1[i] = y2[i] = 0.0;
            return 0.0;
        }

        y = 0.0;
    }

    x2[i] = x1[i];
    y2[i] = y1[i];
    x1[i] = x;
    y1[i] = y;
    return y;
}

//==============================================================================
void LevelerEngine::processSample (double inputLeft, double inputRight, double* outputLeft, double* outputRight,
                                   double sampleRate, double outputGain, bool vocal, bool mono)
{
    const ModeSettings& mode = vocal ? vocalMode : normalMode;

    // The presence steps depend only on the rate and the mode; a NaN rate never matches.
    if (! (sampleRate == presenceStepsRate) || vocal != presenceStepsVocal)
    {
        attackStep = 1000.0 / (mode.attackMs * sampleRate);
        releaseStep = 1000.0 / (mode.releaseMs * sampleRate);
        presenceStepsRate = sampleRate;
        presenceStepsVocal = vocal;
    }

    // Side chain: both chains always run, so the right filter memory stays current in mono too.
    double sideLeft = flush (inputLeft); // each section's output comes out flushed already
    double sideRight = flush (inputRight);

    for (int stage = 0; stage < 4; ++stage)
        sideLeft = processBiquad (stage, 0, sideLeft);

    for (int stage = 0; stage < 4; ++stage)
        sideRight = processBiquad (stage, 1, sideRight);

    // Moving average of the rectified side chain, kept as running sums so the cost
    // does not depend on the window length.
    const int32_t length = effectiveWindowLength();

    if (++ringPosition >= length)
        ringPosition = 0;

    const auto index = static_cast<std::size_t> (ringPosition);

    leftEvicted = leftRing[index];
    leftRing[index] = sideLeft;
    leftSum = keptInRange ((std::abs (sideLeft) - std::abs (leftEvicted)) + leftSum);

    rightEvicted = rightRing[index];
    rightRing[index] = sideRight;
    rightSum = keptInRange ((std::abs (sideRight) - std::abs (rightEvicted)) + rightSum);

    trackBursts (sideLeft, sideRight, length);

    // The louder channel's mean. Rounding a quotient is monotonic and the sums are never NaN, so
    // dividing the larger sum gives exactly the larger of the two means.
    const double level = larger (leftSum, rightSum) / length;

    // Clamps are written so that a NaN passes through unchanged.
    if (mode.threshold > level)
    {
        presence = presence - releaseStep;

        if (0.0 > presence)
            presence = 0.0;
    }
    else
    {
        presence = presence + attackStep;

        if (1.0 < presence)
            presence = 1.0;
    }

    // The boost acts on the unfiltered input; the side chain only decides how much.
    const double boost = mode.boostRange * presence + 1.0;
    const double boostedLeft = boost * inputLeft;
    const double boostedRight = mono ? inputRight : boost * inputRight;

    double compressedLeft = 0.0, compressedRight = 0.0;
    compressStage (boostedLeft, boostedRight, &compressedLeft, &compressedRight, sampleRate, compressorReleaseMs, mono);

    double limitedLeft = 0.0, limitedRight = 0.0;
    limitStage (compressedLeft, compressedRight, &limitedLeft, &limitedRight, sampleRate, limiterReleaseMs, mono);

    *outputLeft = limitedLeft * outputGain;

    if (! mono)
        *outputRight = limitedRight * outputGain;
}

void LevelerEngine::trackBursts (double sideLeft, double sideRight, int32_t length)
{
    // A running sum only ever forgets a sample by subtracting it again, which cannot give back
    // the low bits that adding a huge one rounded away. So once a burst far above any sane level
    // has left the window, the sums are worked out afresh from the ring. That happens at most
    // once a window, and never for material below the burst level, which keeps every bit.
    if (std::abs (sideLeft) > burstLevel || std::abs (sideRight) > burstLevel)
    {
        samplesUntilBurstLeaves = length;
        return;
    }

    if (samplesUntilBurstLeaves > 0 && --samplesUntilBurstLeaves == 0)
    {
        const auto count = static_cast<std::size_t> (length);
        double left = 0.0, right = 0.0;

        for (std::size_t i = 0; i < count; ++i)
        {
            left += std::abs (leftRing[i]);
            right += std::abs (rightRing[i]);
        }

        leftSum = keptInRange (left);
        rightSum = keptInRange (right);
    }
}

//==============================================================================
CASMIRA_ALWAYS_INLINE void LevelerEngine::compressStage (double inputLeft, double inputRight, double* outputLeft, double* outputRight,
                                                         double sampleRate, double releaseMs, bool mono)
{
    runDynamicsStage (0, compressorThresholdDb, compressorAttackMs, inputLeft, inputRight, outputLeft, outputRight, sampleRate, releaseMs, mono);
}

CASMIRA_ALWAYS_INLINE void LevelerEngine::limitStage (double inputLeft, double inputRight, double* outputLeft, double* outputRight,
                                                      double sampleRate, double releaseMs, bool mono)
{
    runDynamicsStage (1, limiterThresholdDb, limiterAttackMs, inputLeft, inputRight, outputLeft, outputRight, sampleRate, releaseMs, mono);
}

CASMIRA_ALWAYS_INLINE void LevelerEngine::runDynamicsStage (int stage, double thresholdDb, double attackMs,
                                                            double inputLeft, double inputRight, double* outputLeft, double* outputRight,
                                                            double sampleRate, double releaseMs, bool mono)
{
    // Coefficients are cached; a NaN never compares equal, so it forces a recomputation.
    const bool rateChanged = ! (sampleRate == cachedSampleRate[stage]);

    if (rateChanged)
        attackCoefficient[stage] = std::exp (-1000.0 / (sampleRate * attackMs));

    cachedSampleRate[stage] = sampleRate;

    if (! (releaseMs == cachedReleaseMs[stage]) || rateChanged)
        releaseCoefficient[stage] = std::exp (-1000.0 / (sampleRate * releaseMs));

    cachedReleaseMs[stage] = releaseMs;

    const double xL = flush (inputLeft);
    const double xR = flush (inputRight);

    double reduction = gainReductionFor (xL, thresholdDb);

    if (! mono)
        reduction = larger (reduction, gainReductionFor (xR, thresholdDb)); // stereo link

    for (int ch = 0; ch < 2; ++ch)
    {
        peakReduction[stage][ch] = flush (peakReduction[stage][ch]);
        smoothedReduction[stage][ch] = flush (smoothedReduction[stage][ch]);
    }

    const double r = releaseCoefficient[stage];
    const double a = attackCoefficient[stage];

    // Smooth decoupled peak detector: the peak state jumps up at once and releases
    // exponentially, then the attack smoothing follows it. Both channels get the same
    // (linked) reduction; in mono only the left one runs.
    const auto detect = [this, stage, r, a, reduction] (int ch) {
        const double peak = larger (reduction, (1.0 - r) * reduction + r * peakReduction[stage][ch]);
        const double smoothed = (1.0 - a) * peak + a * smoothedReduction[stage][ch];

        peakReduction[stage][ch] = flush (peak);
        smoothedReduction[stage][ch] = flush (smoothed);

        // exp (-0) is exactly 1, and no reduction is the usual case below the threshold.
        return smoothedReduction[stage][ch] == 0.0 ? 1.0 : decibelsToGain (-smoothedReduction[stage][ch]);
    };

    if (mono)
    {
        *outputLeft = detect (0) * xL;
        peakReduction[stage][1] = 0.0;
        smoothedReduction[stage][1] = 0.0;
        return;
    }

    // In stereo both detectors see the same reduction, so from equal states (flushed: no NaN,
    // no -0) they stay equal, and one detector serves both. They differ only after mono frames.
    if (peakReduction[stage][0] == peakReduction[stage][1] && smoothedReduction[stage][0] == smoothedReduction[stage][1])
    {
        const double gain = detect (0);
        peakReduction[stage][1] = peakReduction[stage][0];
        smoothedReduction[stage][1] = smoothedReduction[stage][0];
        *outputRight = gain * xR;
        *outputLeft = xL * gain;
        return;
    }

    const double gainLeft = detect (0);
    const double gainRight = detect (1);
    *outputRight = gainRight * xR;
    *outputLeft = xL * gainLeft;
}

} // namespace casmira
