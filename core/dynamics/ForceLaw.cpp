#include "core/dynamics/ForceLaw.h"

#include <cmath>

#include "core/dynamics/ArithmeticOps.h"
#include "core/dynamics/FlatLimit.h"

namespace korvaline {

int ModeSign(bool taoscope)
{
  return taoscope ? 1 : -1;
}

int PairSign(int i, int j, bool taoscope)
{
  return (i - j) % 2 == 0 ? 1 : -ModeSign(taoscope);
}

namespace {

// The terms of the radial factor, written out in the order of the
// definition. Every intermediate value is a statement of its own so that the
// order of the operations (and so the first one to fail) is fixed: C++ leaves
// the order of function arguments open.

template <class O>
Extended ShortRangeTermT(Extended r, int m)
{
  const Extended x1 = O::Mul(9.45L, r);
  Extended T1 = O::Mul(O::FromInt(-m), 9.45L);
  T1 = O::Mul(T1, O::Power(x1, 18));
  {
    Extended f = O::Ln(x1);
    f = O::Mul(19, f);
    f = O::Add(f, 1);
    T1 = O::Mul(T1, f);
  }
  Extended f = O::Power(x1, 19);
  f = O::Neg(f);
  f = O::Power(x1, f);
  return O::Mul(T1, f);
}

template <class O>
Extended LongRangeTermT(Extended r)
{
  const Extended x2 = O::Mul(0.09L, r);
  Extended K = O::Power(10, -14);
  K = O::Mul(K, 125);
  K = O::Mul(K, 0.09L);
  K = O::Mul(K, 75);
  Extended T2 = O::Mul(K, O::Power(x2, -2));
  T2 = O::Mul(T2, O::Sub(1, O::Ln(x2)));
  Extended f = O::Power(x2, -1);
  f = O::Mul(75, f);
  f = O::Power(x2, f);
  return O::Mul(T2, f);
}

template <class O>
Extended RangeTermT(Extended r, Extended p)
{
  const Extended y = O::Mul(O::Div(1.029L, p), r);

  Extended a = O::Power(O::Div(0.1029L, p), -1);
  a = O::Mul(a, O::Power(r, -2));
  a = O::Mul(a, O::Sub(2.5L, O::Power(y, 20)));
  a = O::Mul(a, O::Sub(1, O::Ln(y)));

  Extended b = O::Power(y, 18);
  b = O::Mul(b, O::Div(205.8L, p));
  b = O::Mul(b, O::Ln(y));

  Extended e = O::Sub(2.5L, O::Power(y, 20));
  e = O::Mul(e, O::Power(O::Mul(O::Div(0.1029L, p), r), -1));

  const Extended lead = O::Neg(O::Sub(a, b));
  return O::Mul(lead, O::Power(y, e));
}

// One component of the force on slot i; a pair closer than `flatBelow`
// counts as the law's limit there (FlatLimit.h).
template <class O>
Extended ForceComponentT(const State& s, int i, Axis axis, bool taoscope, Extended flatBelow)
{
  const int bodies = UsedSlotCount(s);
  Extended sum = 0;
  for (int j = 1; j <= bodies; ++j) {
    if (j == i || !s.isPresent(j)) continue;

    const Extended dx = O::Sub(s.X[i], s.X[j]);
    const Extended dy = O::Sub(s.Y[i], s.Y[j]);
    const Extended dz = O::Sub(s.Z[i], s.Z[j]);
    Extended r2 = O::Mul(dx, dx);
    r2 = O::Add(r2, O::Mul(dy, dy));
    r2 = O::Add(r2, O::Mul(dz, dz));
    const Extended r = O::Sqrt(r2);
    if (std::isless(r, flatBelow)) continue;  // quietly: a NaN distance raises nothing here

    const int m = ModeSign(taoscope);
    const Extended T1 = ShortRangeTermT<O>(r, m);
    const Extended T2 = LongRangeTermT<O>(r);
    const Extended TB = RangeTermT<O>(r, s.B3);
    const Extended TC = RangeTermT<O>(r, s.C3);
    const Extended TD = RangeTermT<O>(r, s.D3);

    Extended R = O::Sub(T1, T2);
    R = O::Add(R, TB);
    R = O::Add(R, TC);
    R = O::Add(R, TD);

    const int c = PairSign(i, j, taoscope) * ModeSign(taoscope);
    const Extended d = axis == Axis::X ? dx : (axis == Axis::Y ? dy : dz);
    Extended term = O::Mul(O::FromInt(c), d);
    term = O::Div(term, r);
    term = O::Mul(term, s.A3);
    term = O::Mul(term, R);
    sum = O::Add(sum, term);
  }
  return sum;
}

}  // namespace

// Out of line on purpose: the step reads the status flags around this call,
// and a call the compiler cannot see into is not moved across those reads.
__attribute__((noinline)) Extended Force(const State& s, int i, Axis axis, bool taoscope, NearPairs near)
{
  return ForceComponentT<detail::PlainOps>(s, i, axis, taoscope, FlatBelow(near));
}

Extended ForceX(const State& s, int i, bool taoscope)
{
  return Force(s, i, Axis::X, taoscope);
}
Extended ForceY(const State& s, int i, bool taoscope)
{
  return Force(s, i, Axis::Y, taoscope);
}
Extended ForceZ(const State& s, int i, bool taoscope)
{
  return Force(s, i, Axis::Z, taoscope);
}

Extended ShortRangeTerm(Extended r, bool taoscope)
{
  return ShortRangeTermT<detail::PlainOps>(r, ModeSign(taoscope));
}
Extended LongRangeTerm(Extended r)
{
  return LongRangeTermT<detail::PlainOps>(r);
}
Extended RangeTerm(Extended r, Extended p)
{
  return RangeTermT<detail::PlainOps>(r, p);
}

namespace detail {
void ThrowFirstForceError(const State& s, int i, Axis axis, bool taoscope, NearPairs near)
{
  ForceComponentT<CheckedOps>(s, i, axis, taoscope, FlatBelow(near));
}
}  // namespace detail

}  // namespace korvaline
