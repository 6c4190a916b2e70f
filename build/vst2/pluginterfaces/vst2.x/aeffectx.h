/*
    Casmira - VST 2.4 binary interface, extensions part.

    Events, transport, pins, speaker arrangements and the extended opcode
    sets, written from the publicly documented VST 2.4 ABI. Same rules as
    aeffect.h: included inside a namespace, so nothing but that sibling is
    included, and every enumerator has its explicit ABI value.

    Interfaces nobody here needs (offline processing, file selectors, MIDI
    program and key names, parameter properties) are left out.
*/

#ifndef CASMIRA_VST2_AEFFECTX_H
#define CASMIRA_VST2_AEFFECTX_H

#include "aeffect.h"

#if defined (_MSC_VER) || defined (__GNUC__) || defined (__clang__)
 #pragma pack (push, 8)
 #define CASMIRA_VST2X_PACK_PUSHED 1
#endif

//==============================================================================
/** Buffer sizes, including the terminator, for strings of the extended interface. */
enum VstAEffectXStringConstants
{
    kVstMaxNameLen       = 64,
    kVstMaxLabelLen      = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen   = 100
};

//==============================================================================
/** Generic event header; concrete events share this prefix and are 32 bytes or more. */
typedef struct VstEvent
{
    VstInt32 type;              /**< VstEventTypes */
    VstInt32 byteSize;          /**< size of the concrete event; hosts pass its sizeof */
    VstInt32 deltaFrames;       /**< offset into the current block */
    VstInt32 flags;
    char data[16];
} VstEvent;

/** Values of VstEvent::type. */
enum VstEventTypes
{
    kVstMidiType      = 1,
    kVstAudioType     = 2,  // retired
    kVstVideoType     = 3,  // retired
    kVstParameterType = 4,  // retired
    kVstTriggerType   = 5,  // retired
    kVstSysExType     = 6
};

/** A block's events, passed with effProcessEvents and audioMasterProcessEvents. */
typedef struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;         /**< zero */
    VstEvent* events[2];        /**< really numEvents entries; the struct is over-allocated */
} VstEvents;

/** A short MIDI message. */
typedef struct VstMidiEvent
{
    VstInt32 type;              /**< kVstMidiType */
    VstInt32 byteSize;          /**< sizeof (VstMidiEvent) */
    VstInt32 deltaFrames;
    VstInt32 flags;             /**< VstMidiEventFlags */
    VstInt32 noteLength;        /**< in samples, 0 if unknown */
    VstInt32 noteOffset;        /**< in samples into the note, for notes started before this block */
    char midiData[4];           /**< 1 to 3 bytes, the rest zero */
    char detune;                /**< cents, -64 to +63 */
    char noteOffVelocity;
    char reserved1;
    char reserved2;
} VstMidiEvent;

/** Bits of VstMidiEvent::flags. */
enum VstMidiEventFlags
{
    kVstMidiEventIsRealtime = 1 << 0
};

/** A system-exclusive message; the bytes live outside the event. */
typedef struct VstMidiSysexEvent
{
    VstInt32 type;              /**< kVstSysExType */
    VstInt32 byteSize;          /**< sizeof (VstMidiSysexEvent) */
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;         /**< length of sysexDump */
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
} VstMidiSysexEvent;

//==============================================================================
/** Transport state, returned by the host for audioMasterGetTime. */
typedef struct VstTimeInfo
{
    double samplePos;           /**< always valid */
    double sampleRate;          /**< always valid */
    double nanoSeconds;         /**< kVstNanosValid */
    double ppqPos;              /**< quarter notes; kVstPpqPosValid */
    double tempo;               /**< BPM; kVstTempoValid */
    double barStartPos;         /**< ppq of the last bar start; kVstBarsValid */
    double cycleStartPos;       /**< kVstCyclePosValid */
    double cycleEndPos;         /**< kVstCyclePosValid */
    VstInt32 timeSigNumerator;  /**< kVstTimeSigValid */
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;       /**< in 1/80 frames; kVstSmpteValid */
    VstInt32 smpteFrameRate;    /**< VstSmpteFrameRate */
    VstInt32 samplesToNextClock;/**< MIDI clock, 24 ppq; kVstClockValid */
    VstInt32 flags;             /**< VstTimeInfoFlags */
} VstTimeInfo;

/** Bits of VstTimeInfo::flags; the "Valid" ones are also the request mask of audioMasterGetTime. */
enum VstTimeInfoFlags
{
    kVstTransportChanged     = 1 << 0,
    kVstTransportPlaying     = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording   = 1 << 3,
    kVstAutomationWriting    = 1 << 6,
    kVstAutomationReading    = 1 << 7,
    kVstNanosValid           = 1 << 8,
    kVstPpqPosValid          = 1 << 9,
    kVstTempoValid           = 1 << 10,
    kVstBarsValid            = 1 << 11,
    kVstCyclePosValid        = 1 << 12,
    kVstTimeSigValid         = 1 << 13,
    kVstSmpteValid           = 1 << 14,
    kVstClockValid           = 1 << 15
};

/** Values of VstTimeInfo::smpteFrameRate. */
enum VstSmpteFrameRate
{
    kVstSmpte24fps    = 0,
    kVstSmpte25fps    = 1,
    kVstSmpte2997fps  = 2,
    kVstSmpte30fps    = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps   = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    kVstSmpte239fps   = 10,
    kVstSmpte249fps   = 11,
    kVstSmpte599fps   = 12,
    kVstSmpte60fps    = 13
};

//==============================================================================
/** Host-to-plug-in opcodes added by the extended interface; they continue AEffectOpcodes. */
enum AEffectXOpcodes
{
    effProcessEvents                = 25,
    effCanBeAutomated               = 26,
    effString2Parameter             = 27,
    effGetNumProgramCategories      = 28,   // retired
    effGetProgramNameIndexed        = 29,
    effCopyProgram                  = 30,   // retired
    effConnectInput                 = 31,   // retired
    effConnectOutput                = 32,   // retired
    effGetInputProperties           = 33,
    effGetOutputProperties          = 34,
    effGetPlugCategory              = 35,
    effGetCurrentPosition           = 36,   // retired
    effGetDestinationBuffer         = 37,   // retired
    effOfflineNotify                = 38,
    effOfflinePrepare               = 39,
    effOfflineRun                   = 40,
    effProcessVarIo                 = 41,
    effSetSpeakerArrangement        = 42,
    effSetBlockSizeAndSampleRate    = 43,   // retired
    effSetBypass                    = 44,
    effGetEffectName                = 45,
    effGetErrorText                 = 46,   // retired
    effGetVendorString              = 47,
    effGetProductString             = 48,
    effGetVendorVersion             = 49,
    effVendorSpecific               = 50,
    effCanDo                        = 51,
    effGetTailSize                  = 52,
    effIdle                         = 53,   // retired
    effGetIcon                      = 54,   // retired
    effSetViewPosition              = 55,   // retired
    effGetParameterProperties       = 56,
    effKeysRequired                 = 57,   // retired
    effGetVstVersion                = 58,
    effEditKeyDown                  = 59,
    effEditKeyUp                    = 60,
    effSetEditKnobMode              = 61,
    effGetMidiProgramName           = 62,
    effGetCurrentMidiProgram        = 63,
    effGetMidiProgramCategory       = 64,
    effHasMidiProgramsChanged       = 65,
    effGetMidiKeyName               = 66,
    effBeginSetProgram              = 67,
    effEndSetProgram                = 68,
    effGetSpeakerArrangement        = 69,
    effShellGetNextPlugin           = 70,
    effStartProcess                 = 71,
    effStopProcess                  = 72,
    effSetTotalSampleToProcess      = 73,
    effSetPanLaw                    = 74,
    effBeginLoadBank                = 75,
    effBeginLoadProgram             = 76,
    effSetProcessPrecision          = 77,
    effGetNumMidiInputChannels      = 78,
    effGetNumMidiOutputChannels     = 79
};

/** Plug-in-to-host opcodes added by the extended interface; 5 was never assigned. */
enum AudioMasterOpcodesX
{
    audioMasterWantMidi                     = 6,    // retired
    audioMasterGetTime                      = 7,
    audioMasterProcessEvents                = 8,
    audioMasterSetTime                      = 9,    // retired
    audioMasterTempoAt                      = 10,   // retired
    audioMasterGetNumAutomatableParameters  = 11,   // retired
    audioMasterGetParameterQuantization     = 12,   // retired
    audioMasterIOChanged                    = 13,
    audioMasterNeedIdle                     = 14,   // retired
    audioMasterSizeWindow                   = 15,
    audioMasterGetSampleRate                = 16,
    audioMasterGetBlockSize                 = 17,
    audioMasterGetInputLatency              = 18,
    audioMasterGetOutputLatency             = 19,
    audioMasterGetPreviousPlug              = 20,   // retired
    audioMasterGetNextPlug                  = 21,   // retired
    audioMasterWillReplaceOrAccumulate      = 22,   // retired
    audioMasterGetCurrentProcessLevel       = 23,
    audioMasterGetAutomationState           = 24,
    audioMasterOfflineStart                 = 25,
    audioMasterOfflineRead                  = 26,
    audioMasterOfflineWrite                 = 27,
    audioMasterOfflineGetCurrentPass        = 28,
    audioMasterOfflineGetCurrentMetaPass    = 29,
    audioMasterSetOutputSampleRate          = 30,   // retired
    audioMasterGetOutputSpeakerArrangement  = 31,   // retired
    audioMasterGetVendorString              = 32,
    audioMasterGetProductString             = 33,
    audioMasterGetVendorVersion             = 34,
    audioMasterVendorSpecific               = 35,
    audioMasterSetIcon                      = 36,   // retired
    audioMasterCanDo                        = 37,
    audioMasterGetLanguage                  = 38,
    audioMasterOpenWindow                   = 39,   // retired
    audioMasterCloseWindow                  = 40,   // retired
    audioMasterGetDirectory                 = 41,
    audioMasterUpdateDisplay                = 42,
    audioMasterBeginEdit                    = 43,
    audioMasterEndEdit                      = 44,
    audioMasterOpenFileSelector             = 45,
    audioMasterCloseFileSelector            = 46,
    audioMasterEditFile                     = 47,   // retired
    audioMasterGetChunkFile                 = 48,   // retired
    audioMasterGetInputSpeakerArrangement   = 49    // retired
};

/** Answers to audioMasterGetCurrentProcessLevel. */
enum VstProcessLevels
{
    kVstProcessLevelUnknown  = 0,
    kVstProcessLevelUser     = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline  = 4
};

/** Answers to audioMasterGetAutomationState. */
enum VstAutomationStates
{
    kVstAutomationUnsupported = 0,
    kVstAutomationOff         = 1,
    kVstAutomationRead        = 2,
    kVstAutomationWrite       = 3,
    kVstAutomationReadWrite   = 4
};

/** Answers to audioMasterGetLanguage. */
enum VstHostLanguage
{
    kVstLangEnglish  = 1,
    kVstLangGerman   = 2,
    kVstLangFrench   = 3,
    kVstLangItalian  = 4,
    kVstLangSpanish  = 5,
    kVstLangJapanese = 6
};

/** The value of effSetProcessPrecision. */
enum VstProcessPrecision
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1
};

//==============================================================================
/** Editor rectangle returned through effEditGetRect, in pixels. */
typedef struct ERect
{
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
} ERect;

//==============================================================================
/** Values of effGetPlugCategory. */
enum VstPlugCategory
{
    kPlugCategUnknown        = 0,
    kPlugCategEffect         = 1,
    kPlugCategSynth          = 2,
    kPlugCategAnalysis       = 3,
    kPlugCategMastering      = 4,
    kPlugCategSpacializer    = 5,
    kPlugCategRoomFx         = 6,
    kPlugSurroundFx          = 7,
    kPlugCategRestoration    = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell          = 10,
    kPlugCategGenerator      = 11,
    kPlugCategMaxCount       = 12
};

//==============================================================================
/** Description of one input or output pin, filled by effGetInputProperties / effGetOutputProperties. */
typedef struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;                     /**< VstPinPropertiesFlags */
    VstInt32 arrangementType;           /**< VstSpeakerArrangementType */
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
} VstPinProperties;

/** Bits of VstPinProperties::flags. */
enum VstPinPropertiesFlags
{
    kVstPinIsActive   = 1 << 0,
    kVstPinIsStereo   = 1 << 1,         /**< first of a stereo pair */
    kVstPinUseSpeaker = 1 << 2          /**< arrangementType is meaningful */
};

//==============================================================================
/** One speaker of an arrangement. */
typedef struct VstSpeakerProperties
{
    float azimuth;                      /**< radians, -pi to pi */
    float elevation;                    /**< radians, -pi/2 to pi/2 */
    float radius;                       /**< metres */
    float reserved;
    char name[kVstMaxNameLen];
    VstInt32 type;                      /**< VstSpeakerType */
    char future[28];
} VstSpeakerProperties;

/** A bus layout, exchanged through effSetSpeakerArrangement / effGetSpeakerArrangement. */
typedef struct VstSpeakerArrangement
{
    VstInt32 type;                      /**< VstSpeakerArrangementType */
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];   /**< really numChannels entries; over-allocated beyond 8 */
} VstSpeakerArrangement;

/** Values of VstSpeakerProperties::type. Negative values -1 to -32 are user-defined. */
enum VstSpeakerType
{
    kSpeakerUndefined = 0x7fffffff,
    kSpeakerM   = 0,
    kSpeakerL   = 1,
    kSpeakerR   = 2,
    kSpeakerC   = 3,
    kSpeakerLfe = 4,
    kSpeakerLs  = 5,
    kSpeakerRs  = 6,
    kSpeakerLc  = 7,
    kSpeakerRc  = 8,
    kSpeakerS   = 9,
    kSpeakerCs  = kSpeakerS,
    kSpeakerSl  = 10,
    kSpeakerSr  = 11,
    kSpeakerTm  = 12,
    kSpeakerTfl = 13,
    kSpeakerTfc = 14,
    kSpeakerTfr = 15,
    kSpeakerTrl = 16,
    kSpeakerTrc = 17,
    kSpeakerTrr = 18,
    kSpeakerLfe2 = 19
};

/** Values of VstSpeakerArrangement::type and VstPinProperties::arrangementType. */
enum VstSpeakerArrangementType
{
    kSpeakerArrUserDefined     = -2,
    kSpeakerArrEmpty           = -1,
    kSpeakerArrMono            = 0,
    kSpeakerArrStereo          = 1,
    kSpeakerArrStereoSurround  = 2,
    kSpeakerArrStereoCenter    = 3,
    kSpeakerArrStereoSide      = 4,
    kSpeakerArrStereoCLfe      = 5,
    kSpeakerArr30Cine          = 6,
    kSpeakerArr30Music         = 7,
    kSpeakerArr31Cine          = 8,
    kSpeakerArr31Music         = 9,
    kSpeakerArr40Cine          = 10,
    kSpeakerArr40Music         = 11,
    kSpeakerArr41Cine          = 12,
    kSpeakerArr41Music         = 13,
    kSpeakerArr50              = 14,
    kSpeakerArr51              = 15,
    kSpeakerArr60Cine          = 16,
    kSpeakerArr60Music         = 17,
    kSpeakerArr61Cine          = 18,
    kSpeakerArr61Music         = 19,
    kSpeakerArr70Cine          = 20,
    kSpeakerArr70Music         = 21,
    kSpeakerArr71Cine          = 22,
    kSpeakerArr71Music         = 23,
    kSpeakerArr80Cine          = 24,
    kSpeakerArr80Music         = 25,
    kSpeakerArr81Cine          = 26,
    kSpeakerArr81Music         = 27,
    kSpeakerArr102             = 28,
    kNumSpeakerArr             = 29
};

#ifdef CASMIRA_VST2X_PACK_PUSHED
 #pragma pack (pop)
 #undef CASMIRA_VST2X_PACK_PUSHED
#endif

#endif // CASMIRA_VST2_AEFFECTX_H
