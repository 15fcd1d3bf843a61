#pragma once
// The program's version, as the build's project version gives it ("0.1.0"),
// for `korvaline-cli --version` and the window's About box.

#include <string_view>

namespace korvaline {

std::string_view ProgramVersion();

}  // namespace korvaline
