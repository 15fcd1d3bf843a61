#pragma once
// The one error path of the window and its dialogs. Every user action, timer
// tick and event handler that can fail runs inside a guard: the guard catches
// whatever it throws and shows the error report (qt/shared/ErrorReport.h). The
// action ends at the failing step and the program goes on; no exception ever
// leaves a guard, so none crosses Qt's event or signal dispatch.
//
//   guarded(fn)                     runs fn now
//   guardedPaint(fn)                runs fn inside a paint: a failure is
//                                   reported after the paint, and only once
//                                   while its report is pending
//   guardedHandler(fn)              a callable that runs fn guarded, with fn's
//                                   own parameters (callback members, queued
//                                   invocations)
//   guardedPaintHandler(fn)         the same with guardedPaint
//   connectGuarded(sender, signal, context, fn)
//                                   QObject::connect with fn guarded; fn is a
//                                   lambda or a member function of context
//
// A handler that must put things right before the report (end a run, show a
// partial result) uses qt/shared/ScopeGuard.h and lets the error go on.

#include <QObject>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "qt/shared/ErrorReport.h"

namespace korvaline {

// Reports `error` once the current paint is over: never a modal box inside a
// paint, and a single report for a paint that keeps failing until then.
void ReportExceptionAfterPaint(std::exception_ptr error);

template <class Fn>
void guarded(Fn&& fn) noexcept
{
  try {
    std::forward<Fn>(fn)();
  } catch (...) {
    ReportException(std::current_exception());
  }
}

template <class Fn>
void guardedPaint(Fn&& fn) noexcept
{
  try {
    std::forward<Fn>(fn)();
  } catch (...) {
    ReportExceptionAfterPaint(std::current_exception());
  }
}

namespace guard_detail {

// The parameter list of a lambda (or other class with one call operator) or
// of a member function.
template <class Signature>
struct Parameters;
template <class R, class C, class... A>
struct Parameters<R (C::*)(A...)> {
  using Types = std::tuple<A...>;
};
template <class R, class C, class... A>
struct Parameters<R (C::*)(A...) const> {
  using Types = std::tuple<A...>;
};
template <class R, class C, class... A>
struct Parameters<R (C::*)(A...) noexcept> {
  using Types = std::tuple<A...>;
};
template <class R, class C, class... A>
struct Parameters<R (C::*)(A...) const noexcept> {
  using Types = std::tuple<A...>;
};
template <class Fn>
using CallParameters = typename Parameters<decltype(&Fn::operator())>::Types;

template <bool Paint, class Fn, class... A>
auto Wrap(Fn fn, std::tuple<A...>*)
{
  // A handler that takes exactly fn's parameters, so that Qt passes it the
  // same leading arguments of a signal as it would pass fn.
  return [fn = std::move(fn)](A... args) mutable noexcept {
    auto call = [&] { std::invoke(fn, std::forward<A>(args)...); };
    if constexpr (Paint) {
      guardedPaint(call);
    } else {
      guarded(call);
    }
  };
}

template <bool Paint, class Object, class Base, class R, class... A>
auto WrapMember(Object* object, R (Base::*member)(A...))
{
  return [object, member](A... args) noexcept {
    auto call = [&] { (object->*member)(std::forward<A>(args)...); };
    if constexpr (Paint) {
      guardedPaint(call);
    } else {
      guarded(call);
    }
  };
}

}  // namespace guard_detail

template <class Fn>
auto guardedHandler(Fn fn)
{
  using Decayed = std::decay_t<Fn>;
  return guard_detail::Wrap<false>(std::move(fn),
                                   static_cast<guard_detail::CallParameters<Decayed>*>(nullptr));
}

template <class Fn>
auto guardedPaintHandler(Fn fn)
{
  using Decayed = std::decay_t<Fn>;
  return guard_detail::Wrap<true>(std::move(fn),
                                  static_cast<guard_detail::CallParameters<Decayed>*>(nullptr));
}

template <class Sender, class Signal, class Context, class Fn>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, Context* context, Fn fn)
{
  if constexpr (std::is_member_function_pointer_v<Fn>) {
    return QObject::connect(sender, signal, context, guard_detail::WrapMember<false>(context, fn));
  } else {
    return QObject::connect(sender, signal, context, guardedHandler(std::move(fn)));
  }
}

}  // namespace korvaline
