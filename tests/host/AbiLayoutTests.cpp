/*
    Binary layout of our VST2 interface headers, checked at compile time.

    The same file is also compiled on its own (CASMIRA_ABI_LAYOUT_ONLY) for
    32-bit Linux and for 32/64-bit Windows targets by the tests in
    CMakeLists.txt, so it includes nothing but the two headers in that mode.
    The numbers are the layouts real hosts and plug-ins use.
*/

#ifndef CASMIRA_ABI_LAYOUT_ONLY
#include <juce_core/juce_core.h>
#include <type_traits>
#endif

namespace Vst2
{
// Including the headers inside namespace Vst2 puts every type under the Vst2:: prefix that the
// assertions below use.
struct AEffect; // JUCE's own forward declaration; the headers must coexist with it
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
}

// Yields a compile-time byte offset of a member within a Vst2 type, so it can appear in
// static_assert.
#define CASMIRA_OFFSET(type, member) __builtin_offsetof(Vst2::type, member)

namespace
{
// The pointer width decides which column of FieldOffset applies; any width other than 4 or 8 stops
// the build at the next assertion.
constexpr bool is64Bit = sizeof (void*) == 8;
constexpr bool is32Bit = sizeof (void*) == 4;

static_assert (is64Bit || is32Bit, "unexpected pointer size");

// Pointer-width independent structs
static_assert (sizeof (Vst2::VstInt16) == 2 && sizeof (Vst2::VstInt32) == 4 && sizeof (Vst2::VstInt64) == 8, "");
// VstIntPtr tracks the target: 8 bytes on 64-bit, 4 bytes on 32-bit.
static_assert (sizeof (Vst2::VstIntPtr) == sizeof (void*), "VstIntPtr must be pointer sized");
static_assert (sizeof (Vst2::ERect) == 8, "");

// These sizes and offsets are identical on 32-bit and 64-bit targets, so they are checked as plain
// numbers.
static_assert (sizeof (Vst2::VstEvent) == 32, "");
static_assert (CASMIRA_OFFSET (VstEvent, deltaFrames) == 8, "");
static_assert (CASMIRA_OFFSET (VstEvent, data) == 16, "");

static_assert (sizeof (Vst2::VstMidiEvent) == 32, "");
static_assert (CASMIRA_OFFSET (VstMidiEvent, noteLength) == 16, "");
static_assert (CASMIRA_OFFSET (VstMidiEvent, noteOffset) == 20, "");
static_assert (CASMIRA_OFFSET (VstMidiEvent, midiData) == 24, "");
static_assert (CASMIRA_OFFSET (VstMidiEvent, detune) == 28, "");
// detune at 28 and noteOffVelocity at 29 are one byte apart, so each is a single byte.
static_assert (CASMIRA_OFFSET (VstMidiEvent, noteOffVelocity) == 29, "");

// VstTimeInfo is 88 bytes on every target, with sampleRate at 8 and flags as the last 4 bytes at
// 84.
static_assert (sizeof (Vst2::VstTimeInfo) == 88, "");
static_assert (CASMIRA_OFFSET (VstTimeInfo, sampleRate) == 8, "");
static_assert (CASMIRA_OFFSET (VstTimeInfo, ppqPos) == 24, "");
static_assert (CASMIRA_OFFSET (VstTimeInfo, tempo) == 32, "");
static_assert (CASMIRA_OFFSET (VstTimeInfo, cycleEndPos) == 56, "");
static_assert (CASMIRA_OFFSET (VstTimeInfo, timeSigNumerator) == 64, "");
static_assert (CASMIRA_OFFSET (VstTimeInfo, timeSigDenominator) == 68, "");
static_assert (CASMIRA_OFFSET (VstTimeInfo, smpteOffset) == 72, "");
static_assert (CASMIRA_OFFSET (VstTimeInfo, smpteFrameRate) == 76, "");
static_assert (CASMIRA_OFFSET (VstTimeInfo, samplesToNextClock) == 80, "");
static_assert (CASMIRA_OFFSET (VstTimeInfo, flags) == 84, "");

static_assert (sizeof (Vst2::VstPinProperties) == 128, "");
// flags at 64 means the fields before it take the first 64 bytes of the 128.
static_assert (CASMIRA_OFFSET (VstPinProperties, flags) == 64, "");
static_assert (CASMIRA_OFFSET (VstPinProperties, arrangementType) == 68, "");
static_assert (CASMIRA_OFFSET (VstPinProperties, shortLabel) == 72, "");

static_assert (sizeof (Vst2::VstSpeakerProperties) == 112, "");
static_assert (CASMIRA_OFFSET (VstSpeakerProperties, name) == 16, "");
static_assert (CASMIRA_OFFSET (VstSpeakerProperties, type) == 80, "");
// An 8-byte header followed by 8 speaker entries of 112 bytes each, 904 bytes in total.
static_assert (sizeof (Vst2::VstSpeakerArrangement) == 8 + 8 * 112, "");
static_assert (CASMIRA_OFFSET (VstSpeakerArrangement, numChannels) == 4, "");
static_assert (CASMIRA_OFFSET (VstSpeakerArrangement, speakers) == 8, "");

// AEffect: field offsets {64-bit, 32-bit}
struct FieldOffset
{
    // Expected byte offset on a 64-bit target and on a 32-bit target.
    unsigned long long at64, at32;
};

// constexpr, so it can be used inside the static_asserts for whichever target is being built.
constexpr unsigned long long expected (FieldOffset f) { return is64Bit ? f.at64 : f.at32; }

// 192 bytes against 144: pointer-sized members double, while the 32-bit counts and flags keep
// their size.
static_assert (sizeof (Vst2::AEffect) == expected ({ 192, 144 }), "");
static_assert (CASMIRA_OFFSET (AEffect, dispatcher) == expected ({ 8, 4 }), "");
static_assert (CASMIRA_OFFSET (AEffect, process) == expected ({ 16, 8 }), "");
static_assert (CASMIRA_OFFSET (AEffect, setParameter) == expected ({ 24, 12 }), "");
static_assert (CASMIRA_OFFSET (AEffect, getParameter) == expected ({ 32, 16 }), "");
static_assert (CASMIRA_OFFSET (AEffect, numPrograms) == expected ({ 40, 20 }), "");
static_assert (CASMIRA_OFFSET (AEffect, numParams) == expected ({ 44, 24 }), "");
static_assert (CASMIRA_OFFSET (AEffect, numInputs) == expected ({ 48, 28 }), "");
static_assert (CASMIRA_OFFSET (AEffect, numOutputs) == expected ({ 52, 32 }), "");
static_assert (CASMIRA_OFFSET (AEffect, flags) == expected ({ 56, 36 }), "");
// The step from flags to resvd1 is 8 bytes on 64-bit (56 to 64) but 4 on 32-bit (36 to 40), where
// pointer-sized alignment shows up.
static_assert (CASMIRA_OFFSET (AEffect, resvd1) == expected ({ 64, 40 }), "");
static_assert (CASMIRA_OFFSET (AEffect, resvd2) == expected ({ 72, 44 }), "");
static_assert (CASMIRA_OFFSET (AEffect, initialDelay) == expected ({ 80, 48 }), "");
static_assert (CASMIRA_OFFSET (AEffect, realQualities) == expected ({ 84, 52 }), "");
static_assert (CASMIRA_OFFSET (AEffect, offQualities) == expected ({ 88, 56 }), "");
static_assert (CASMIRA_OFFSET (AEffect, ioRatio) == expected ({ 92, 60 }), "");
// object and user are 8 bytes apart on 64-bit and 4 on 32-bit.
static_assert (CASMIRA_OFFSET (AEffect, object) == expected ({ 96, 64 }), "");
static_assert (CASMIRA_OFFSET (AEffect, user) == expected ({ 104, 68 }), "");
static_assert (CASMIRA_OFFSET (AEffect, uniqueID) == expected ({ 112, 72 }), "");
static_assert (CASMIRA_OFFSET (AEffect, version) == expected ({ 116, 76 }), "");
static_assert (CASMIRA_OFFSET (AEffect, processReplacing) == expected ({ 120, 80 }), "");
static_assert (CASMIRA_OFFSET (AEffect, processDoubleReplacing) == expected ({ 128, 84 }), "");
// future runs to the end of the struct: 192 − 136 = 56 bytes on 64-bit and 144 − 88 = 56 on
// 32-bit, the same byte count on both.
static_assert (CASMIRA_OFFSET (AEffect, future) == expected ({ 136, 88 }), "");

static_assert (sizeof (Vst2::VstEvents) == expected ({ 32, 16 }), "");
static_assert (CASMIRA_OFFSET (VstEvents, reserved) == expected ({ 8, 4 }), "");
static_assert (CASMIRA_OFFSET (VstEvents, events) == expected ({ 16, 8 }), "");

static_assert (sizeof (Vst2::VstMidiSysexEvent) == expected ({ 48, 32 }), "");
// dumpBytes sits at 16 on both widths; only the members after it move with the pointer size.
static_assert (CASMIRA_OFFSET (VstMidiSysexEvent, dumpBytes) == 16, "");
static_assert (CASMIRA_OFFSET (VstMidiSysexEvent, resvd1) == expected ({ 24, 20 }), "");
static_assert (CASMIRA_OFFSET (VstMidiSysexEvent, sysexDump) == expected ({ 32, 24 }), "");
static_assert (CASMIRA_OFFSET (VstMidiSysexEvent, resvd2) == expected ({ 40, 28 }), "");

// Things the JUCE wrapper relies on beyond layout.
static_assert (kVstVersion == 2400, "kVstVersion must be a macro usable outside the namespace");
static_assert (kEffectMagic == 0x56737450, "'VstP'");
// Binding the opcodes to constexpr values of the enum type shows that they are reachable through
// Vst2:: and usable in constant expressions.
constexpr Vst2::AudioMasterOpcodesX ioChanged = Vst2::audioMasterIOChanged;
constexpr Vst2::AudioMasterOpcodesX updateDisplay = Vst2::audioMasterUpdateDisplay;
static_assert (ioChanged == 13 && updateDisplay == 42, "");
} // namespace

#ifndef CASMIRA_ABI_LAYOUT_ONLY
// Callback typedefs are matched against JUCE's own function signatures, so the
// integer types must be the very same types, not just the same size.
static_assert (std::is_same_v<Vst2::VstIntPtr, juce::pointer_sized_int>);
// is_same catches, for example, a long versus int mismatch that would have the same size but a
// different type.
static_assert (std::is_same_v<Vst2::VstInt32, juce::int32>);
// The host callback type must exactly match the function type built from JUCE's integer types.
static_assert (std::is_same_v<Vst2::audioMasterCallback,
                              juce::pointer_sized_int (*) (Vst2::AEffect*, juce::int32, juce::int32,
                                                           juce::pointer_sized_int, void*, float)>);

#endif
