/*
    Casmira - VST 2.4 binary interface, core part.

    Written from the publicly documented VST 2.4 ABI so that both the plug-in
    wrapper and the offline host can be built without a vendor SDK.

    The host and wrapper sources include this file inside a namespace, so it
    must not include anything itself: only built-in types are used here.
    Every enumerator carries its explicit value because the numbering is the
    ABI and has gaps where opcodes were retired.
*/

#ifndef CASMIRA_VST2_AEFFECT_H
#define CASMIRA_VST2_AEFFECT_H

//==============================================================================
// Calling convention and struct packing.
//
// 32-bit Windows plug-ins use cdecl for every entry point; elsewhere there is
// only one convention. The interface structs are laid out with 8-byte packing,
// which on every supported target equals natural alignment for these members
// (no field is wider than 8 bytes). Linux i386 aligns doubles to 4 inside
// structs where 32-bit Windows uses 8, but the only doubles (in VstTimeInfo)
// already sit at multiples of 8, so the 32-bit layouts agree as well.
#if defined (_WIN32) || defined (__CYGWIN__)
 #define VSTCALLBACK __cdecl
#else
 #define VSTCALLBACK
#endif

#if defined (_MSC_VER) || defined (__GNUC__) || defined (__clang__)
 #pragma pack (push, 8)
 #define CASMIRA_VST2_PACK_PUSHED 1
#endif

//==============================================================================
// Fixed-width integers. These must match the types hosts and wrappers use for
// the callback signatures (int for 32 bits, long long for 64 bits), otherwise
// function pointers would not convert.
typedef short VstInt16;
typedef int VstInt32;
typedef long long VstInt64;

// A signed integer as wide as a pointer: the dispatcher's value and return
// type, and the reserved slots in AEffect.
#if defined (_WIN64) || defined (__LP64__) || defined (_LP64) || defined (__arm64__) \
    || (defined (__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 8)
 typedef VstInt64 VstIntPtr;
#else
 typedef VstInt32 VstIntPtr;
#endif

//==============================================================================
// The macros below may be expanded outside the namespace these headers are
// included in, so they use built-in types only.

/** Builds a big-endian four-character code, e.g. CCONST ('V', 's', 't', 'P'). */
#define CCONST(a, b, c, d) \
    ((((int) (a)) << 24) | (((int) (b)) << 16) | (((int) (c)) << 8) | ((int) (d)))

/** The interface revision implemented here (2.4), as reported by effGetVstVersion. */
#define kVstVersion 2400

/** Value of AEffect::magic; hosts reject an instance that does not carry it. */
#define kEffectMagic CCONST ('V', 's', 't', 'P')

//==============================================================================
typedef struct AEffect AEffect;

/** Host callback: every plug-in-to-host request goes through this. */
typedef VstIntPtr (VSTCALLBACK* audioMasterCallback) (AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                      VstIntPtr value, void* ptr, float opt);

/** Plug-in dispatcher: every host-to-plug-in request except audio and parameters. */
typedef VstIntPtr (VSTCALLBACK* AEffectDispatcherProc) (AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                        VstIntPtr value, void* ptr, float opt);

/** Single-precision audio callback (used for both the accumulating and the replacing slot). */
typedef void (VSTCALLBACK* AEffectProcessProc) (AEffect* effect, float** inputs, float** outputs,
                                                VstInt32 sampleFrames);

/** Double-precision replacing audio callback. */
typedef void (VSTCALLBACK* AEffectProcessDoubleProc) (AEffect* effect, double** inputs, double** outputs,
                                                      VstInt32 sampleFrames);

/** Sets a parameter to a normalised value in [0, 1]. */
typedef void (VSTCALLBACK* AEffectSetParameterProc) (AEffect* effect, VstInt32 index, float parameter);

/** Returns a parameter's normalised value. */
typedef float (VSTCALLBACK* AEffectGetParameterProc) (AEffect* effect, VstInt32 index);

//==============================================================================
/**
    The instance descriptor a plug-in's entry point returns.

    Size is 192 bytes on 64-bit targets and 144 bytes on 32-bit targets.
*/
struct AEffect
{
    VstInt32 magic;                                   /**< kEffectMagic */
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;                       /**< accumulating process; retired in 2.4 */
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;

    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;                                   /**< VstAEffectFlags */

    VstIntPtr resvd1;                                 /**< host-owned, must start as zero */
    VstIntPtr resvd2;                                 /**< host-owned, must start as zero */

    VstInt32 initialDelay;                            /**< latency in samples */
    VstInt32 realQualities;                           /**< retired */
    VstInt32 offQualities;                            /**< retired */
    float ioRatio;                                    /**< retired */

    void* object;                                     /**< the plug-in's own instance pointer */
    void* user;                                       /**< free for the host */

    VstInt32 uniqueID;                                /**< registered four-character id */
    VstInt32 version;

    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;

    char future[56];                                  /**< zero-filled */
};

//==============================================================================
/** Host-to-plug-in opcodes of the base interface. */
enum AEffectOpcodes
{
    effOpen             = 0,
    effClose            = 1,
    effSetProgram       = 2,
    effGetProgram       = 3,
    effSetProgramName   = 4,
    effGetProgramName   = 5,
    effGetParamLabel    = 6,
    effGetParamDisplay  = 7,
    effGetParamName     = 8,
    effGetVu            = 9,    // retired
    effSetSampleRate    = 10,
    effSetBlockSize     = 11,
    effMainsChanged     = 12,
    effEditGetRect      = 13,
    effEditOpen         = 14,
    effEditClose        = 15,
    effEditDraw         = 16,   // retired
    effEditMouse        = 17,   // retired
    effEditKey          = 18,   // retired
    effEditIdle         = 19,
    effEditTop          = 20,   // retired
    effEditSleep        = 21,   // retired
    effIdentify         = 22,   // retired
    effGetChunk         = 23,
    effSetChunk         = 24,
    effNumOpcodes       = 25
};

/** Plug-in-to-host opcodes of the base interface. */
enum AudioMasterOpcodes
{
    audioMasterAutomate     = 0,
    audioMasterVersion      = 1,
    audioMasterCurrentId    = 2,
    audioMasterIdle         = 3,
    audioMasterPinConnected = 4     // retired
};

/** Bits of AEffect::flags. */
enum VstAEffectFlags
{
    effFlagsHasEditor           = 1 << 0,
    effFlagsHasClip             = 1 << 1,   // retired
    effFlagsHasVu               = 1 << 2,   // retired
    effFlagsCanMono             = 1 << 3,   // retired
    effFlagsCanReplacing        = 1 << 4,
    effFlagsProgramChunks       = 1 << 5,
    effFlagsIsSynth             = 1 << 8,
    effFlagsNoSoundInStop       = 1 << 9,
    effFlagsExtIsAsync          = 1 << 10,  // retired
    effFlagsExtHasBuffer        = 1 << 11,  // retired
    effFlagsCanDoubleReplacing  = 1 << 12
};

/** Buffer sizes, including the terminator, for strings exchanged through the base opcodes. */
enum VstStringConstants
{
    kVstMaxProgNameLen   = 24,
    kVstMaxParamStrLen   = 8,
    kVstMaxVendorStrLen  = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32
};

#ifdef CASMIRA_VST2_PACK_PUSHED
 #pragma pack (pop)
 #undef CASMIRA_VST2_PACK_PUSHED
#endif

#endif // CASMIRA_VST2_AEFFECT_H
