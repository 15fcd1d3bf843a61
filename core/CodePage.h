#pragma once

namespace korvaline {

// The 8-bit Windows code pages that commentaries written on older systems
// use (see files/LegacyText.h for the conversions).
enum class LegacyCodePage { Windows1250, Windows1251, Windows1252 };

}  // namespace korvaline
