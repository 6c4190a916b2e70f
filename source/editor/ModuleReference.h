#pragma once

namespace casmira
{

//==============================================================================
/**
    Keeps the shared library that holds the plug-in's code loaded for as long as a thread
    the plug-in leaves running may still execute that code, even after the host has closed
    the library and whatever the process is doing meanwhile, its exit included.

    A reference is taken on the starting thread, while the host certainly holds the library,
    and handed to the new thread, which turns it into a hold for its own lifetime.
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

    /** Keeps the library loaded until the calling thread has ended and left all of its code,
        then leaves the reference to the C library; this object is empty afterwards. Must be
        the first thing the thread that needs the code does.
    */
    void keepLoadedUntilThreadEnds();

    /** True while this object holds a reference. */
    bool isHeld() const noexcept { return handle != nullptr; }

    /** How many threads of this process hold the library this way and have not ended yet. */
    static int threadsHolding() noexcept;

private:
    explicit ModuleReference (void* libraryHandle) noexcept : handle (libraryHandle) {}

    void* handle = nullptr;

    ModuleReference (const ModuleReference&) = delete;
    ModuleReference& operator= (const ModuleReference&) = delete;
};

} // namespace casmira
