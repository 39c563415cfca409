#include "book/page_set.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <fstream>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <variant>

#include "image/sheet_text.h"
#include "sheet/set_requests.h"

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
  PagePool(const std::vector<PageRequest>& requests, const std::vector<PageOutputs>& outputs,
           const std::vector<PageJob>& jobs, std::size_t threads, std::size_t window,
           const PageStep& finish)
      : requests_(requests), outputs_(outputs), jobs_(jobs), finish_(finish), window_(window) {
    workers_.reserve(threads);
    const SignalsHeldOffForWorkers held_off;  // the workers start with every signal blocked
    for (std::size_t t = 0; t < threads; ++t) {
      if (!StartWorker()) break;
    }
    // Fewer threads draw the same pages, only more slowly; none at all
    // cannot draw them.
    if (workers_.empty()) {
      throw std::system_error(std::error_code(start_error_, std::generic_category()),
                              "cannot start a thread to draw the pages");
    }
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
    done_.wait(lock, [&] { return drawn_.contains(index) || lost_; });
    const auto at = drawn_.find(index);
    // A page the pool could not keep ends the set with what stopped it.
    if (at == drawn_.end()) return lost_;
    Outcome outcome = std::move(at->second);
    drawn_.erase(at);
    ++taken_;
    lock.unlock();
    room_.notify_all();
    return outcome;
  }

 private:
  // A job starts once its first page is within the window of the page
  // being taken; jobs start in the order of their first pages, so the page
  // the caller waits for is always drawn or being drawn.
  void Work() {
    for (;;) {
      std::size_t job = 0;
      {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] {
          return stopping_ || next_ >= jobs_.size() || jobs_[next_].front() < taken_ + window_;
        });
        if (stopping_ || next_ >= jobs_.size()) return;
        job = next_++;
      }
      try {
        std::vector<std::pair<std::size_t, Outcome>> outcomes = Draw(jobs_[job]);
        const std::lock_guard lock(mutex_);
        for (auto& [index, outcome] : outcomes) drawn_.emplace(index, std::move(outcome));
      } catch (...) {
        // No memory even to keep a page or its failure: the set ends with
        // that at the first page not kept, never on this thread.
        const std::lock_guard lock(mutex_);
        if (!lost_) lost_ = std::current_exception();
      }
      done_.notify_all();
    }
  }

  // Starts one more worker; false, with the system's reason kept, where the
  // system will not make another thread (a limit on processes or memory).
  bool StartWorker() {
    try {
      workers_.emplace_back([this] { Work(); });
      return true;
    } catch (const std::system_error& refusal) {
      start_error_ = refusal.code().value();
    } catch (const std::bad_alloc&) {
      start_error_ = ENOMEM;
    }
    return false;
  }

  std::vector<std::pair<std::size_t, Outcome>> Draw(const PageJob& job) const {
    std::vector<std::pair<std::size_t, Outcome>> outcomes;
    // Room for every outcome first, so that a failure is kept without
    // asking for memory.
    outcomes.reserve(job.size());
    try {
      std::vector<const PageRequest*> requests;
      std::vector<PageOutputs> outputs;
      for (const std::size_t index : job) {
        requests.push_back(&requests_[index]);
        outputs.push_back(outputs_[index]);
      }
      std::vector<DrawnPage> pages = DrawBookPages(requests, outputs);
      for (std::size_t k = 0; k < job.size(); ++k) {
        if (finish_) finish_(job[k], pages[k]);
        outcomes.emplace_back(job[k], std::move(pages[k]));
      }
    } catch (...) {
      // Every page of the job not yet through ends the set where it is taken.
      for (std::size_t k = outcomes.size(); k < job.size(); ++k) {
        outcomes.emplace_back(job[k], std::current_exception());
      }
    }
    return outcomes;
  }

  const std::vector<PageRequest>& requests_;
  const std::vector<PageOutputs>& outputs_;  // one for each page
  const std::vector<PageJob>& jobs_;
  const PageStep& finish_;
  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable room_;                    // a job may be started, or the pool stops
  std::condition_variable done_;                    // a job is drawn
  std::unordered_map<std::size_t, Outcome> drawn_;  // the pages drawn and not yet taken
  std::size_t next_ = 0;                            // the next job to start
  std::size_t taken_ = 0;                           // pages handed on
  bool stopping_ = false;
  std::exception_ptr lost_;           // why pages drawn could not be kept, if they could not
  int start_error_ = 0;               // the system's reason for a thread it would not start
  std::vector<std::thread> workers_;  // last: they start once the rest is set
};

// What an answer kept ahead holds at most once finished: its PCL stream
// and its picture compressed for the PDF.
constexpr std::uint64_t kBytesPerAnswerKept = 1 << 20;
constexpr std::size_t kMostAnswersKept = 128;

}  // namespace

std::vector<PageRequest> LayOutSet(const std::vector<std::string>& seeds,
                                   const std::vector<SeedMaze>& mazes, const SetLayout& layout,
                                   const SetLook& look) {
  return SetRequests(seeds, mazes, layout, look, SheetFace());
}

std::vector<PageRequest> LayOutSet(const std::vector<std::string>& seeds, const SetLayout& layout,
                                   const SetLook& look) {
  return LayOutSet(seeds, std::vector<SeedMaze>(seeds.size(), {layout.scene, layout.puzzles}),
                   layout, look);
}

std::vector<PageJob> JobsOfSet(const std::vector<PageRequest>& requests, std::size_t kept_ahead) {
  // The 1-up puzzle of each seed and picture, by where its answer looks.
  std::unordered_map<std::string, std::size_t> puzzles;
  const auto key = [](const PageRequest& page) {
    return std::to_string(page.cells.front().number) + (IsPlanKind(page.kind) ? "p" : "3");
  };
  std::vector<PageJob> jobs;
  std::vector<std::size_t> job_of(requests.size());
  std::size_t kept = 0;
  for (std::size_t index = 0; index < requests.size(); ++index) {
    const PageRequest& page = requests[index];
    if (page.per_sheet == 1 && !IsAnswerKind(page.kind)) puzzles.emplace(key(page), index);
    if (page.per_sheet == 1 && IsAnswerKind(page.kind)) {
      const auto puzzle = puzzles.find(key(page));
      // Right after its puzzle it waits for nothing; further on it is kept.
      const bool next_to_it = puzzle != puzzles.end() && index - puzzle->second <= 2;
      if (puzzle != puzzles.end() && (next_to_it || kept < kept_ahead)) {
        if (!next_to_it) ++kept;
        jobs[job_of[puzzle->second]].push_back(index);
        continue;
      }
    }
    job_of[index] = jobs.size();
    jobs.push_back({index});
  }
  return jobs;
}

void DrawSet(const std::vector<PageRequest>& requests, const PageOutputs& outputs, int jobs,
             const PageStep& finish, const PageStep& take) {
  DrawSet(requests, std::vector<PageOutputs>(requests.size(), outputs), jobs, finish, take);
}

void DrawSet(const std::vector<PageRequest>& requests, const std::vector<PageOutputs>& outputs,
             int jobs, const PageStep& finish, const PageStep& take) {
  const std::size_t wanted = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), 1,
                                                     std::max<std::size_t>(requests.size(), 1));
  // A thread beyond the pages that may be in flight would only wait.
  const std::size_t window = PagesInFlight(wanted);
  const std::vector<PageJob> set_jobs = JobsOfSet(requests, AnswersKeptAhead());
  PagePool pool(requests, outputs, set_jobs, std::min(wanted, window), window, finish);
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

std::size_t AnswersKeptAhead() {
  const std::uint64_t memory = std::min(AvailableMemory(), MemoryLimit()) / kMemoryShareDivisor;
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(memory / kBytesPerAnswerKept / 2, kMostAnswersKept));
}

int AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

}  // namespace tamblo
