#pragma once

#include <cstdint>
#include <memory>

namespace casmira
{

/**
    The automatic leveller: a band-limited side chain measures how much signal is
    present, a presence envelope turns that into a boost of up to 11 (about 4.16 in
    vocal mode), and a compressor at 0 dB followed by a limiter at -0.01 dB hold the
    boosted signal at full scale before the output gain is applied.

    All arithmetic is double precision. Non-normal values (subnormals, infinities, NaN)
    are replaced by +0 wherever they could enter the filter or detector state, so a
    corrupt input sample yields a silent output sample and never poisons the state.

    Usage: write windowLength, call reset(), then per block set the side-chain filters
    with setLowPass() / setHighPass() and call processSample() once per sample frame.
    Calls on one instance must not overlap. Only reset() allocates.

    The state is public so that the owner can size the window and tests can observe
    the engine; nothing but reset() and the engine's own operations should write it,
    apart from windowLength, which may only change immediately before reset().
*/
class LevelerEngine
{
public:
    /** Creates an engine with a window length of 400 and no rings; call reset() before processing. */
    LevelerEngine();

    /** Releases the rings. */
    ~LevelerEngine();

    /**
        Re-allocates both rings with windowLength entries (at least one) and zeroes all
        state: side-chain history, presence, filter coefficients and states, and both
        dynamics stages. windowLength itself is left as it is.

        May throw std::bad_alloc; the engine then holds no ring that was released.
    */
    void reset();

    /**
        Sets slot (stage, channel) to a low-pass section (cookbook formula, a0 = 1).
        stage is 0..3, channel 0..1; other values are ignored. The slot's running state
        is kept, so coefficients can be rewritten every block without clicks.
    */
    void setLowPass (double frequencyHz, double q, double sampleRate, int stage, int channel);

    /** Like setLowPass(), for a high-pass section. */
    void setHighPass (double frequencyHz, double q, double sampleRate, int stage, int channel);

    /**
        Levels one sample frame; reset() must have been called first. The left output
        is always written, the right output only when mono is false (in mono it is not
        touched, but the right side chain still runs on inputRight). outputGain is a
        linear factor applied after the limiter.
    */
    void processSample (double inputLeft, double inputRight, double* outputLeft, double* outputRight,
                        double sampleRate, double outputGain, bool vocal, bool mono);

    //==============================================================================
    /** Smoothed gain reduction in dB, indexed [dynamics stage][channel]. */
    double smoothedReduction[2][2] {};

    /** Detector peak state in dB, indexed [dynamics stage][channel]. */
    double peakReduction[2][2] {};

    /** Sample rate each dynamics stage's attack coefficient was computed for. */
    double cachedSampleRate[2] {};

    /** Release time (ms) each dynamics stage's release coefficient was computed for. */
    double cachedReleaseMs[2] {};

    /** Attack smoothing coefficient of each dynamics stage. */
    double attackCoefficient[2] {};

    /** Release smoothing coefficient of each dynamics stage. */
    double releaseCoefficient[2] {};

    /** Presence envelope, 0 to 1; drives the boost. */
    double presence = 0.0;

    /** Write position shared by both rings. */
    int32_t ringPosition = 0;

    /** The last windowLength filtered side-chain samples of each channel. */
    std::unique_ptr<double[]> leftRing, rightRing;

    /** The ring entries replaced by the latest write. */
    double leftEvicted = 0.0, rightEvicted = 0.0;

    /** Running sums of the absolute ring entries, updated incrementally; never negative or infinite. */
    double leftSum = 0.0, rightSum = 0.0;

    /** Frames until the last burst above +120 dBFS has left the rings (0: none in them). */
    int32_t samplesUntilBurstLeaves = 0;

    /** Biquad coefficients (a0 = 1), indexed by slot = channel * 4 + stage. */
    double b0[8] {}, b1[8] {}, b2[8] {}, a1[8] {}, a2[8] {};

    /** Biquad states: previous two inputs and outputs of each slot. */
    double x1[8] {}, x2[8] {}, y1[8] {}, y2[8] {};

    /** Ring length in samples; values below 1 are treated as 1. Change only right before reset(). */
    int32_t windowLength = 400;

private:
    //==============================================================================
    void setSection (bool highPass, double frequencyHz, double q, double sampleRate, int stage, int channel);
    /** One section step; x must already be flushed. */
    double processBiquad (int stage, int channel, double x);
    void trackBursts (double sideLeft, double sideRight, int32_t length);

    void compressStage (double inputLeft, double inputRight, double* outputLeft, double* outputRight,
                        double sampleRate, double releaseMs, bool mono);
    void limitStage (double inputLeft, double inputRight, double* outputLeft, double* outputRight,
                     double sampleRate, double releaseMs, bool mono);

    void runDynamicsStage (int stage, double thresholdDb, double attackMs,
                           double inputLeft, double inputRight, double* outputLeft, double* outputRight,
                           double sampleRate, double releaseMs, bool mono);

    // Presence steps for the rate and mode they were worked out for.
    double presenceStepsRate = 0.0, attackStep = 0.0, releaseStep = 0.0;
    bool presenceStepsVocal = false;

    int32_t effectiveWindowLength() const noexcept { return windowLength < 1 ? 1 : windowLength; }
};

} // namespace casmira
