#pragma once

#include <atomic>
#include <memory>

namespace casmira
{

//==============================================================================
/**
    Whether the maker has published a newer version: shared between an editor and
    its update check, so the check can still store its answer after the editor has
    been closed. Whichever of the two lets go last frees it.
*/
struct UpdateFlag
{
    /** False until the update check finds a newer version. */
    std::atomic<bool> isSet { false };
};

/** The editor's and the update check's common handle on one flag. */
using SharedUpdateFlag = std::shared_ptr<UpdateFlag>;

} // namespace casmira
