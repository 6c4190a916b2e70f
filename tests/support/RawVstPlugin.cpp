/*
 * Loads a VST2 binary and creates one instance through its entry point, then drives it with
 * dispatcher opcodes and the AEffect's function pointers. The plug-in's calls back into the host
 * arrive at one static function, which finds each instance's HostCallback in a registry keyed by
 * its AEffect. The expected order is load, startProcessing, process or parameter calls, then
 * closeInstance or destruction; closeInstance stops processing before effClose.
 */
#include "RawVstPlugin.h"

#include <chrono>
#include <thread>

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <vector>

namespace casmira::test
{

namespace
{
    using PluginEntry = Vst2::AEffect* (*) (Vst2::audioMasterCallback);

    // The ABI's callback carries no user pointer, so instances are found by their AEffect.
    // During VSTPluginMain the AEffect does not exist yet: that call is answered by `creating`.
    std::mutex registryLock;
    std::map<Vst2::AEffect*, RawVstPlugin::HostCallback> registry;
    thread_local RawVstPlugin::HostCallback* creating = nullptr;
}

Vst2::VstIntPtr RawVstPlugin::defaultAnswer (Vst2::VstInt32 opcode)
{
    return opcode == Vst2::audioMasterVersion ? 2400 : 0;
}

// Resolution order: the registry entry for this AEffect, then the callback of a load running on
// this thread, then defaultAnswer.
Vst2::VstIntPtr RawVstPlugin::hostCallbackEntry (Vst2::AEffect* effect, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                                                 Vst2::VstIntPtr value, void* ptr, float opt)
{
    HostCallback handler;

    {
        // The handler is copied under the lock and called after it is released, so a callback that
        // itself loads or closes a plug-in does not block on the lock.
        std::lock_guard<std::mutex> lock (registryLock);
        auto found = registry.find (effect);

        if (found != registry.end())
            handler = found->second;
    }

    if (! handler && creating != nullptr)
        handler = *creating;

    return handler ? handler (effect, opcode, index, value, ptr, opt) : defaultAnswer (opcode);
}

std::unique_ptr<RawVstPlugin> RawVstPlugin::load (const std::string& path, std::string& error, HostCallback callback)
{
    std::unique_ptr<RawVstPlugin> plugin (new RawVstPlugin());
    // Without a callback every call is answered by defaultAnswer.
    plugin->callback = callback ? std::move (callback)
                                : HostCallback ([] (Vst2::AEffect*, Vst2::VstInt32 op, Vst2::VstInt32, Vst2::VstIntPtr, void*, float) { return defaultAnswer (op); });

    plugin->library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    // Returning here destroys `plugin`; its destructor finds no instance and closes any library
    // already opened.
    if (plugin->library == nullptr)
    {
        error = dlerror();
        return {};
    }

    auto entry = reinterpret_cast<PluginEntry> (dlsym (plugin->library, "VSTPluginMain"));

    if (entry == nullptr)
        entry = reinterpret_cast<PluginEntry> (dlsym (plugin->library, "main"));

    if (entry == nullptr)
    {
        error = "no VSTPluginMain or main entry";
        return {};
    }

    // Thread-local, so calls made during the entry from this thread reach this callback before the
    // AEffect is known.
    creating = &plugin->callback;
    plugin->aeffect = entry (&RawVstPlugin::hostCallbackEntry);
    creating = nullptr;

    if (plugin->aeffect == nullptr)
    {
        error = "the entry returned no plug-in";
        return {};
    }

    std::lock_guard<std::mutex> lock (registryLock);
    // The registry holds its own copy of the callback.
    registry[plugin->aeffect] = plugin->callback;
    return plugin;
}

RawVstPlugin::~RawVstPlugin()
{
    closeInstance();

    if (library != nullptr)
        dlclose (library);
}

void RawVstPlugin::closeInstance()
{
    if (aeffect == nullptr)
        return;

    // effMainsChanged(0) is sent first if processing was started.
    stopProcessing();
    dispatch (Vst2::effClose);

    // The entry is erased only after effClose, so calls the plug-in makes while closing still
    // reach the handler; clearing aeffect makes a second call a no-op.
    std::lock_guard<std::mutex> lock (registryLock);
    registry.erase (aeffect);
    aeffect = nullptr;
}

Vst2::VstIntPtr RawVstPlugin::dispatch (Vst2::VstInt32 opcode, Vst2::VstInt32 index, Vst2::VstIntPtr value, void* ptr, float opt)
{
    // Requires a live instance: aeffect is null after closeInstance.
    return aeffect->dispatcher (aeffect, opcode, index, value, ptr, opt);
}

void RawVstPlugin::startProcessing (double sampleRate, int maxBlockSize, bool doublePrecision)
{
    // effOpen is sent once per instance, however often processing restarts.
    if (! opened)
    {
        dispatch (Vst2::effOpen);
        opened = true;
    }

    dispatch (Vst2::effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
    dispatch (Vst2::effSetBlockSize, 0, maxBlockSize);
    dispatch (Vst2::effSetProcessPrecision, 0,
              doublePrecision ? Vst2::kVstProcessPrecision64 : Vst2::kVstProcessPrecision32);
    dispatch (Vst2::effMainsChanged, 0, 1);
    running = true;
}

void RawVstPlugin::stopProcessing()
{
    if (running)
        dispatch (Vst2::effMainsChanged, 0, 0);

    running = false;
}

void RawVstPlugin::process (float** inputs, float** outputs, int numSamples)
{
    aeffect->processReplacing (aeffect, inputs, outputs, numSamples);
}

void RawVstPlugin::process (double** inputs, double** outputs, int numSamples)
{
    aeffect->processDoubleReplacing (aeffect, inputs, outputs, numSamples);
}

void RawVstPlugin::setParameter (int index, float value)
{
    aeffect->setParameter (aeffect, index, value);
}

float RawVstPlugin::getParameter (int index)
{
    return aeffect->getParameter (aeffect, index);
}

std::string RawVstPlugin::getString (Vst2::VstInt32 opcode, Vst2::VstInt32 index)
{
    // The zero-filled 512-byte buffer yields the text up to its first zero byte, or an empty
    // string if the plug-in writes nothing.
    std::vector<char> text (512, 0);
    dispatch (opcode, index, 0, text.data());
    return std::string (text.data());
}

void RawVstPlugin::idleEditorFor (int milliseconds)
{
    idleEditorUntil ([] { return false; }, milliseconds);
}

bool RawVstPlugin::idleEditorUntil (const std::function<bool()>& condition, int deadlineMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (deadlineMs);

    for (;;)
    {
        // The idle call comes before the checks, so even with a zero deadline the editor gets one.
        dispatch (Vst2::effEditIdle);

        if (condition())
            return true;

        if (std::chrono::steady_clock::now() >= end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

} // namespace casmira::test
