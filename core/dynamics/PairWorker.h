#pragma once
// One helper thread for the pair terms of the fast kernel.
//
// The helper lives from its first use to the end of the program. A job is a
// function that the caller and the helper both run at once; the function
// shares the work out itself (through an atomic counter) so that a helper
// that wakes late simply finds less to do. Run() returns when both are done.
//
// The x87 status flags are per thread: the function is expected to clear and
// read its own, and to report them in the object it works on.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace korvaline::detail {

class PairWorker {
 public:
  // `participant` is 0 on the calling thread, 1 on the helper.
  using Job = void (*)(void* context, int participant);

  // The shared helper, or nullptr when another thread is using it right now
  // (the caller then does all the work alone).
  static PairWorker* TryAcquire();
  void Release();

  // Runs job(context, 0) on this thread and job(context, 1) on the helper, and
  // waits for both. When this thread is done before the helper has picked the
  // job up, the helper's part is withdrawn (the job has then no work left).
  void Run(Job job, void* context);

  ~PairWorker();

 private:
  PairWorker();
  void Loop();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  std::atomic<unsigned> m_posted{0};    // jobs handed out
  std::atomic<unsigned> m_claimed{0};   // last job taken by the helper or withdrawn
  std::atomic<unsigned> m_finished{0};  // last job the helper has finished
  Job m_job = nullptr;
  void* m_context = nullptr;
  bool m_quit = false;
  std::atomic<bool> m_busy{false};
  std::thread m_thread;
};

}  // namespace korvaline::detail
