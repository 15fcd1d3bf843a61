/*
 * Returns the version text the build defines; compiling fails when it is missing.
 */
#include "core/Version.h"

#ifndef KORVALINE_VERSION_TEXT
#error "the build passes the project version as KORVALINE_VERSION_TEXT"
#endif

namespace korvaline {

std::string_view ProgramVersion()
{
  return KORVALINE_VERSION_TEXT;
}

}  // namespace korvaline
