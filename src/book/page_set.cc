#include "book/page_set.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace tamblo {
namespace {

// How many pages each thread may draw ahead of the one being taken.
constexpr std::size_t kPagesAheadPerThread = 2;

// What a page in flight holds at most, drawn or being drawn: its band rows,
// records and PCL stream, its dots and their fax compression, its PNG's
// buffers (2.3 MiB measured for a PDF page, rounded up).
constexpr std::uint64_t kBytesPerPageInFlight = 3 << 20;

// The share of the memory available that the pages in flight may take.
constexpr std::uint64_t kMemoryShareDivisor = 2;

// The memory the system has available now, from the kernel's estimate
// (free memory and what it can reclaim); 0 if it cannot be told.
std::uint64_t AvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return kib * 1024;
  }
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

// The memory the process may take at most, by its limits (ulimit -v, -d).
std::uint64_t MemoryLimit() {
  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit bound;
    if (::getrlimit(resource, &bound) == 0 && bound.rlim_cur != RLIM_INFINITY) {
      limit = std::min<std::uint64_t>(limit, bound.rlim_cur);
    }
  }
  return limit;
}

// Worker threads take no signals: whatever the process is sent reaches the
// thread that started the set (book/set_stop.h).
class SignalsHeldOffForWorkers {
 public:
  SignalsHeldOffForWorkers() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  SignalsHeldOffForWorkers(const SignalsHeldOffForWorkers&) = delete;
  SignalsHeldOffForWorkers& operator=(const SignalsHeldOffForWorkers&) = delete;
  ~SignalsHeldOffForWorkers() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

// A drawn page or the exception that stopped it.
using Outcome = std::variant<DrawnPage, std::exception_ptr>;

class PagePool {
 public:
  PagePool(const std::vector<PageRequest>& requests, std::size_t threads, std::size_t window,
           const PageStep& finish)
      : requests_(requests), finish_(finish), window_(window), slots_(window_) {
    workers_.reserve(threads);
    const SignalsHeldOffForWorkers held_off;  // the workers start with every signal blocked
    for (std::size_t t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
  }
  PagePool(const PagePool&) = delete;
  PagePool& operator=(const PagePool&) = delete;
  ~PagePool() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    room_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  // The outcome of page `index`, once drawn. REQUIRES: pages are taken in
  // order, each once.
  Outcome Take(std::size_t index) {
    std::unique_lock lock(mutex_);
    std::optional<Outcome>& slot = slots_[index % window_];
    done_.wait(lock, [&] { return slot.has_value(); });
    Outcome outcome = std::move(*slot);
    slot.reset();
    ++taken_;
    lock.unlock();
    room_.notify_all();
    return outcome;
  }

 private:
  void Work() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] {
          return stopping_ || next_ >= requests_.size() || next_ < taken_ + window_;
        });
        if (stopping_ || next_ >= requests_.size()) return;
        index = next_++;
      }
      Outcome outcome = Draw(index);
      {
        const std::lock_guard lock(mutex_);
        slots_[index % window_] = std::move(outcome);
      }
      done_.notify_all();
    }
  }

  Outcome Draw(std::size_t index) const {
    try {
      DrawnPage page = DrawBookPage(requests_[index]);
      if (finish_) finish_(index, page);
      return page;
    } catch (...) {
      return std::current_exception();
    }
  }

  const std::vector<PageRequest>& requests_;
  const PageStep& finish_;
  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable room_;               // a page may be started, or the pool stops
  std::condition_variable done_;               // a page is drawn
  std::vector<std::optional<Outcome>> slots_;  // page i in slot i mod window
  std::size_t next_ = 0;                       // the next page to start
  std::size_t taken_ = 0;                      // pages handed on
  bool stopping_ = false;
  std::vector<std::thread> workers_;  // last: they start once the rest is set
};

}  // namespace

std::vector<PageRequest> LayOutSet(const std::vector<std::string>& seeds, const SetLayout& layout) {
  std::vector<PageRequest> requests;
  for (const SetPage& page : SetPages(seeds.size(), layout)) {
    requests.push_back({.kind = page.kind,
                        .number = static_cast<int>(page.seed + 1),
                        .seed = seeds[page.seed],
                        .scene = layout.scene,
                        .label = layout.labels,
                        .bitmap = layout.bitmaps});
  }
  return requests;
}

void DrawSet(const std::vector<PageRequest>& requests, int jobs, const PageStep& finish,
             const PageStep& take) {
  const std::size_t wanted = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), 1,
                                                     std::max<std::size_t>(requests.size(), 1));
  // A thread beyond the pages that may be in flight would only wait.
  const std::size_t window = PagesInFlight(wanted);
  PagePool pool(requests, std::min(wanted, window), window, finish);
  for (std::size_t index = 0; index < requests.size(); ++index) {
    Outcome outcome = pool.Take(index);
    if (auto* failure = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(*failure);
    take(index, std::get<DrawnPage>(outcome));
  }
}

std::size_t PagesInFlight(std::size_t threads) {
  const std::uint64_t memory = std::min(AvailableMemory(), MemoryLimit()) / kMemoryShareDivisor;
  const std::uint64_t room = std::max<std::uint64_t>(memory / kBytesPerPageInFlight, 1);
  return static_cast<std::size_t>(std::min<std::uint64_t>(threads * kPagesAheadPerThread, room));
}

int AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

}  // namespace tamblo
