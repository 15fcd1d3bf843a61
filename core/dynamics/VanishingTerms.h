#pragma once
// Where terms of the radial factor are provably zero, so that the fast kernel
// need not compute them. A skipped term must give exactly the value the law
// would, and none of the skipped operations may raise a flag that counts
// (otherwise the step would miss an error); a flag that the kernel raises and
// the law would not costs only a literal redo. NaN fails every comparison
// here, so a NaN distance is never skipped. The tests check each claim on
// samples inside the bounds and on both sides of every bound.

#include "core/Extended.h"

namespace korvaline {

// Short-range term, for 0.2 <= r <= 1e4 (ShortRangeVanishes):
//   x1 = 9.45 r lies in [1.89, 94500], so ln x1 in [0.636, 11.5] and
//   Power(x1, 19) in [1.8e5, 3.4e94]. In Power(x1, −Power(x1, 19)),
//   u = t · log2 e <= −1.8e5 · 0.636 · 1.44 < −1.6e5 and |u| < 6e95, all
//   finite; n = round(u), 2^(u−n) − 1 + 1 lies in [0.7, 1.42], and scaling by
//   2^n <= 2^−160000 gives +0 (underflow and loss of precision only; the
//   smallest denormal is 2^−16445). Power(x1, 18) <= 94500^18 < 4e89 and
//   19 ln x1 + 1 > 0 are finite and positive, so
//   T1 = ((((−m) · 9.45) · Power(x1, 18)) · (19 ln x1 + 1)) · (+0)
//      = (−m) · 9.45 · (+0): +0 in "Gravoscope", −0 in "Taoscope".
inline bool ShortRangeVanishes(Extended r)
{
  return r >= 0.2L && r <= 1e4L;
}

// Range term of p, for 1e−30 <= p <= 1e30 (RangeMayVanish) and
// 1.6 <= y <= 1e30 (RangeVanishes), y = (1.029 / p) · r, so that
// r = y p / 1.029 lies in [1.5e−30, 1e60]:
//   Power(y, 20) lies in [12095, 1e600], so 2.5 − Power(y, 20) < 0;
//   Power(0.1029/p · r, −1) ≈ 10 / y, so e ≈ −10 (y^20 − 2.5) / y and
//   u = e · ln y · log2 e ≈ −10 (y^20 − 2.5) ln y / (y ln 2), which grows in
//   size with y and is −51260 at y = 1.6: Power(y, e) is +0 as above, with
//   |u| < 1e574 finite. Every other factor is finite and normal:
//   Power(0.1029/p, −1) in [9e−30, 1e31], Power(r, −2) in [1e−120, 5e59],
//   ln y in [0.47, 69.1], 1 − ln y either at least 0.5 in size or exact
//   (Sterbenz) and so 0 or at least 2^−64 in size, Power(y, 18) in [4700, 1e540], 205.8/p in [2e−28, 3e32].
//   So a = Power(0.1029/p, −1) · Power(r, −2) · (2.5 − y^20) · (1 − ln y) is
//   normal or ±0 and b = Power(y, 18) · (205.8/p) · ln y is normal and > 0.
//   For y < e, a <= 0 < b. For y > e, a / b = (1.029² / (0.1029 · 205.8)) ·
//   (1 − 2.5 / y^20) · (1 − 1 / ln y) < 0.05 (rounding moves this by far less
//   than 1e−15). Either way a − b < 0, so −(a − b) > 0 and Tp = +0.
inline bool RangeMayVanish(Extended p)
{
  return p >= 1e-30L && p <= 1e30L;
}
inline bool RangeVanishes(Extended y)
{
  return y >= 1.6L && y <= 1e30L;
}

}  // namespace korvaline
