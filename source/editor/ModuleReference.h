#pragma once

namespace casmira
{

//==============================================================================
/**
    A reference of its own to the shared library that holds the plug-in's code, so that
    a thread the plug-in leaves running keeps that code mapped even after the host has
    closed the library.

    The reference is let go only after the thread has left every function of the
    library, which a release from inside the library could never promise.
*/
class ModuleReference
{
public:
    /** Takes a reference to the library this code lives in; holds nothing where the
        platform offers no way to take one.
    */
    static ModuleReference toThisModule();

    ModuleReference() = default;
    ModuleReference (ModuleReference&&) noexcept;
    ModuleReference& operator= (ModuleReference&&) noexcept;

    /** Lets go of a reference that was never handed to a thread. */
    ~ModuleReference();

    /** Keeps the library loaded until the calling thread has ended, then lets go of the
        reference; leaves this object empty. Must be called on the thread that needs the code.
    */
    void releaseWhenThreadEnds();

    /** True while this object holds a reference. */
    bool isHeld() const noexcept { return handle != nullptr; }

private:
    explicit ModuleReference (void* libraryHandle) noexcept : handle (libraryHandle) {}

    void* handle = nullptr;

    ModuleReference (const ModuleReference&) = delete;
    ModuleReference& operator= (const ModuleReference&) = delete;
};

} // namespace casmira
