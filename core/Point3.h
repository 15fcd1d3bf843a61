#pragma once
// A point or a direction in space, in the extended precision of the state:
// what the figures, the 3-D viewer and its measuring exchange.

#include "core/Extended.h"

namespace korvaline {

struct Point3 {
  Extended x = 0, y = 0, z = 0;
};

}  // namespace korvaline
