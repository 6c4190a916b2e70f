#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace casmira::test
{

//==============================================================================
/**
    Loads a VST2 binary and talks to it through its C ABI only, the way a host written
    without any framework would: dlopen, VSTPluginMain with a host callback, dispatcher calls
    and the process callbacks.
*/
class RawVstPlugin
{
public:
    /** Answers the plug-in's calls into the host. The default answers the version query with
        2400 and everything else with 0.
    */
    using HostCallback = std::function<Vst2::VstIntPtr (Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                                                        Vst2::VstIntPtr value, void* ptr, float opt)>;

    /** Loads the binary and creates one instance; returns null (with a reason) when either fails. */
    static std::unique_ptr<RawVstPlugin> load (const std::string& path, std::string& error,
                                               HostCallback callback = {});

    /** effClose, then dlclose, as a host that is done with the binary. */
    ~RawVstPlugin();

    /** effClose alone: the instance is gone while the library stays loaded until this object goes. */
    void closeInstance();

    Vst2::AEffect& effect() const { return *aeffect; }

    Vst2::VstIntPtr dispatch (Vst2::VstInt32 opcode, Vst2::VstInt32 index = 0, Vst2::VstIntPtr value = 0,
                              void* ptr = nullptr, float opt = 0.0f);

    /** effOpen, sample rate, block size, precision and effMainsChanged(1). */
    void startProcessing (double sampleRate, int maxBlockSize, bool doublePrecision);
    void stopProcessing();

    void process (float** inputs, float** outputs, int numSamples);
    void process (double** inputs, double** outputs, int numSamples);

    void setParameter (int index, float value);
    float getParameter (int index);

    std::string getString (Vst2::VstInt32 opcode, Vst2::VstInt32 index = 0);

    /** Gives the editor the host's idle calls (effEditIdle every 5 ms) for this long: on Linux
        the plug-in's window handles its events only then.
    */
    void idleEditorFor (int milliseconds);

    /** Gives the editor the host's idle calls until the condition holds, or the deadline has
        passed; tells which. The deadline is for a fault, far beyond what a busy machine needs.
    */
    bool idleEditorUntil (const std::function<bool()>& condition, int deadlineMs = 10000);

    /** The host callback that answers calls made while the plug-in is being created. */
    static Vst2::VstIntPtr defaultAnswer (Vst2::VstInt32 opcode);

private:
    RawVstPlugin() = default;
    static Vst2::VstIntPtr hostCallbackEntry (Vst2::AEffect*, Vst2::VstInt32, Vst2::VstInt32, Vst2::VstIntPtr, void*, float);

    void* library = nullptr;
    Vst2::AEffect* aeffect = nullptr;
    HostCallback callback;
    bool opened = false, running = false;
};

} // namespace casmira::test
