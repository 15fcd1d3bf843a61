#pragma once
// One helper thread for the pair terms of the fast kernel.
//
// The helper lives from its first use to the end of the program. The caller
// posts a job and works on its own share meanwhile; the job shares the work
// out itself (through an atomic counter), so that a helper that wakes late
// simply finds less to do. When the caller is done it withdraws the job if
// the helper has not taken it up yet (and then finishes alone), or else
// knows that the helper runs it to the end and may wait for it.
//
// Between steps the helper spins for a while before it sleeps, so that the
// hand-off of a run's next step costs no system call.
//
// The x87 status flags are per thread: the job is expected to clear and read
// its own, and to report them in the object it works on.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace korvaline::detail {

class PairWorker {
 public:
  // `participant` is 1 on the helper.
  using Job = void (*)(void* context, int participant);

  // The shared helper, or nullptr when another thread is using it right now
  // (the caller then does all the work alone).
  static PairWorker* TryAcquire();
  void Release();

  // Hands job(context, 1) to the helper and returns at once.
  void Post(Job job, void* context);
  // True when the posted job was withdrawn before the helper took it up (it
  // will not run); false when the helper runs it.
  bool Withdraw();
  // Waits until the helper has finished the posted job (after Withdraw()
  // returned false).
  void Wait();

  // A pause for spinning loops.
  static void Pause();

  ~PairWorker();

 private:
  PairWorker();
  void Loop();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  bool m_quit = false;
  std::atomic<bool> m_busy{false};
  std::atomic<bool> m_sleeping{false};  // the helper waits (or is about to) on m_wake
  std::atomic<bool> m_waiting{false};   // the caller waits (or is about to) on m_done
  // Each on a line of its own: the caller writes the first, the helper the
  // others.
  alignas(64) std::atomic<unsigned> m_posted{0};  // jobs handed out
  std::atomic<Job> m_job{nullptr};  // atomics: a late helper may read them while the next job is posted
  std::atomic<void*> m_context{nullptr};
  alignas(64) std::atomic<unsigned> m_claimed{0};   // last job taken by the helper or withdrawn
  alignas(64) std::atomic<unsigned> m_finished{0};  // last job the helper has finished
  std::thread m_thread;
};

}  // namespace korvaline::detail
