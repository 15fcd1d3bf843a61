// `Power` and `Ln` live in a file of their own so that the literal force law
// really calls them: the compiler cannot inline or merge calls into another
// translation unit, which keeps the reference honest about its cost.

#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/X87.h"

namespace korvaline {

Extended Ln(Extended b)
{
  return x87::LnInline(b);
}

Extended Power(Extended b, Extended e)
{
  return x87::PowerFromLn(e, x87::LnInline(b));
}

}  // namespace korvaline
