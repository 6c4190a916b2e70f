#pragma once

namespace casmira
{

/** The host parameters' identifiers, in the processor's order, which is also the host's index.
    They name the attributes of the state record as well, so they bind every saved project.
*/
namespace ParameterIds
{
    inline constexpr const char* enable = "dbEnable";
    inline constexpr const char* level = "dbMain";
    inline constexpr const char* vocalMode = "dbVocal";
}

/** The host parameters' names; the editor names its controls after them. */
namespace ParameterNames
{
    inline constexpr const char* enable = "Enable";
    inline constexpr const char* level = "Level";
    inline constexpr const char* vocalMode = "Vocal Mode";
}

/** The level law: a level value v (0 to 1) means 15 v - 12 dB, from -12 dB to +3 dB. The
    processor turns it into the output gain, the editor shows it.
*/
constexpr double levelToDecibels (double level) noexcept
{
    return level * 15.0 - 12.0;
}

} // namespace casmira
