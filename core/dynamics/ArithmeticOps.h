#pragma once
// Two ways to carry out the operations of the force law and the step, used as
// template policies so that one written-out algorithm serves both:
//
// PlainOps   — ordinary arithmetic; the caller tests the flags afterwards.
// CheckedOps — every operation alone between clearing and reading the status
//              flags, throwing the FloatError of the first one that fails.
//              Slow; used only to find out which error a failed step raises.
//
// Both give the same bits: each operation is the same single instruction.

#include "core/Errors.h"
#include "core/Extended.h"
#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/X87.h"

namespace korvaline::detail {

struct PlainOps {
  static Extended FromInt(int v) { return v; }
  static Extended Add(Extended a, Extended b) { return a + b; }
  static Extended Sub(Extended a, Extended b) { return a - b; }
  static Extended Mul(Extended a, Extended b) { return a * b; }
  static Extended Div(Extended a, Extended b) { return a / b; }
  static Extended Neg(Extended a) { return -a; }
  static Extended Sqrt(Extended a) { return x87::Sqrt(a); }
  static Extended Ln(Extended b) { return korvaline::Ln(b); }
  static Extended Power(Extended b, Extended e) { return korvaline::Power(b, e); }
};

// The operands pass through volatile objects: their loads follow the clearing
// of the flags and the result is stored before the flags are read, so the
// compiler cannot move the operation out of the window.
struct CheckedOps {
  static void Check()
  {
    if (const unsigned f = x87::ReadErrorFlags()) throw x87::ErrorOf(f);
  }

  template <class Fn>
  static Extended One(Fn fn, Extended a)
  {
    volatile Extended va = a;
    x87::ClearFlags();
    volatile Extended r = fn(static_cast<Extended>(va));
    Check();
    return r;
  }

  template <class Fn>
  static Extended Two(Fn fn, Extended a, Extended b)
  {
    volatile Extended va = a, vb = b;
    x87::ClearFlags();
    volatile Extended r = fn(static_cast<Extended>(va), static_cast<Extended>(vb));
    Check();
    return r;
  }

  static Extended FromInt(int v) { return v; }    // exact
  static Extended Neg(Extended a) { return -a; }  // a sign flip raises nothing
  static Extended Add(Extended a, Extended b)
  {
    return Two([](Extended x, Extended y) { return x + y; }, a, b);
  }
  static Extended Sub(Extended a, Extended b)
  {
    return Two([](Extended x, Extended y) { return x - y; }, a, b);
  }
  static Extended Mul(Extended a, Extended b)
  {
    return Two([](Extended x, Extended y) { return x * y; }, a, b);
  }
  static Extended Div(Extended a, Extended b)
  {
    return Two([](Extended x, Extended y) { return x / y; }, a, b);
  }
  static Extended Sqrt(Extended a)
  {
    return One([](Extended x) { return x87::Sqrt(x); }, a);
  }
  static Extended Ln(Extended b)
  {
    return Two([](Extended x, Extended y) { return x87::Yl2x(x, y); }, b, x87::LoadLn2());
  }
  // The steps of `Power`, one by one.
  static Extended Power(Extended b, Extended e)
  {
    const Extended lnb = Ln(b);
    const Extended t = Mul(e, lnb);
    const Extended u = Mul(t, x87::LoadLog2e());
    const Extended n = One([](Extended x) { return x87::RoundInt(x); }, u);
    const Extended d = Sub(u, n);
    const Extended f = One([](Extended x) { return x87::Exp2m1(x); }, d);
    const Extended g = Add(f, 1.0L);
    return Two([](Extended x, Extended y) { return x87::Scale(x, y); }, g, n);
  }
};

}  // namespace korvaline::detail
