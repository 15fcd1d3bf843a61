#pragma once
// A loop of two halves that each take a core, such as drawing a movie's
// pictures and encoding them: item n+1 is made on a thread of its own while
// the caller uses item n. At most one item is made ahead, so memory stays at
// two items whatever the count.

#include <cstddef>
#include <functional>
#include <future>
#include <utility>

namespace korvaline {

template <class T>
class OneAhead {
 public:
  // Items 0 .. count − 1, each made by `make(n)`; making item 0 starts now.
  // `make` runs on another thread: it must not touch what the caller changes
  // while it runs.
  OneAhead(std::size_t count, std::function<T(std::size_t)> make) : m_count(count), m_make(std::move(make))
  {
    startNext();
  }
  // Waits for an item still being made; what it throws then is dropped.
  ~OneAhead()
  {
    if (m_pending.valid()) m_pending.wait();
  }
  OneAhead(const OneAhead&) = delete;
  OneAhead& operator=(const OneAhead&) = delete;

  bool done() const { return m_next == m_count && !m_pending.valid(); }

  // The next item, in order from 0, once it is made; starts making the one
  // after it. Rethrows what making it threw. Only while !done().
  T take()
  {
    T item = m_pending.get();
    startNext();
    return item;
  }

 private:
  void startNext()
  {
    if (m_next == m_count) return;
    m_pending = std::async(std::launch::async, m_make, m_next);
    ++m_next;
  }

  std::size_t m_count;
  std::function<T(std::size_t)> m_make;
  std::size_t m_next = 0;
  std::future<T> m_pending;
};

}  // namespace korvaline
