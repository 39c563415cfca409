#include "book/set_stop.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace tamblo {
namespace {

// SIGPIPE too: a reader of standard output that goes away ends the set as
// it ends any program in a pipeline, once what the set began is removed.
constexpr std::array<int, 4> kStopSignals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void NoteStopSignal(int signal) {
  if (g_stop_signal == 0) g_stop_signal = signal;
}

std::array<struct sigaction, kStopSignals.size()> g_previous{};
struct sigaction g_previous_file_size {};

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kStopSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

StopSignals::StopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting call is interrupted
  for (std::size_t k = 0; k < kStopSignals.size(); ++k) {
    ::sigaction(kStopSignals[k], &action, &g_previous[k]);
  }
  // A file grown past the file-size limit is an output that cannot be
  // written, like one on a full disk: the write fails (EFBIG) and the set
  // ends naming the file, its outputs removed, instead of dying unannounced.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &g_previous_file_size);
}

StopSignals::~StopSignals() {
  for (std::size_t k = 0; k < kStopSignals.size(); ++k) {
    ::sigaction(kStopSignals[k], &g_previous[k], nullptr);
  }
  ::sigaction(SIGXFSZ, &g_previous_file_size, nullptr);
}

int StopSignal() noexcept { return g_stop_signal; }

void ThrowIfStopped() {
  if (g_stop_signal != 0) throw StopRequested{};
}

ssize_t ReadUnlessStopped(int descriptor, std::span<char> buffer) {
  const StopSignalsHeldOff blocked;
  for (;;) {
    ThrowIfStopped();
    pollfd input{descriptor, POLLIN, 0};
    // The stop signals come only within the wait, which they end.
    if (::ppoll(&input, 1, nullptr, &blocked.before()) < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // Ready, so the read does not wait; should it all the same (someone else
    // took the input first), a stop interrupts it.
    pthread_sigmask(SIG_SETMASK, &blocked.before(), nullptr);
    const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
    const int error = errno;
    const sigset_t stops = StopSet();
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    if (got >= 0) return got;
    if (error != EINTR && error != EAGAIN) {
      errno = error;
      return -1;
    }
  }
}

StopSignalsHeldOff::StopSignalsHeldOff() {
  const sigset_t stops = StopSet();
  pthread_sigmask(SIG_BLOCK, &stops, &before_);
}

StopSignalsHeldOff::~StopSignalsHeldOff() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void EndByStopSignal() {
  const int signal = g_stop_signal;
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace tamblo
