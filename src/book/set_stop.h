// The stop of a set: Ctrl-C (SIGINT), a hang-up (SIGHUP), termination
// (SIGTERM) or a pipe whose reader has gone (SIGPIPE) ends a set at any
// moment, with every output it began removed, and the program then ends by
// that very signal, as it would have without a handler.
//
// While StopSignals is alive, each of these signals is noted (the
// first one counts) and interrupts whatever the thread it reaches is
// waiting in: the handler asks for no restart, so a read, a write or an
// open that waits fails with EINTR, and the code around it looks at the
// stop. Worker threads take no signals (book/page_set.h), so the signal
// reaches the thread that runs the set. A wait for input is made with the
// stop signals let through only during the wait itself (ppoll), so that no
// signal can come between the last look at the stop and the wait and be
// missed until the input comes.
//
// A file-size limit (SIGXFSZ) is no stop: while StopSignals is alive the
// signal is ignored, so a write past the limit fails with EFBIG and the set
// ends as for any output that cannot be written, naming it.
//
// Throwing StopRequested unwinds the set, whose outputs remove their
// temporary files on the way; EndByStopSignal then ends the program.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <span>

namespace tamblo {

struct StopRequested {};

class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals();
};

// The signal that asked the set to stop, 0 while none has.
int StopSignal() noexcept;

// Throws StopRequested once a stop signal has come.
void ThrowIfStopped();

// read(2) of `descriptor` into `buffer`, waiting for input so that a stop
// ends the wait at any moment (StopRequested). Returns the bytes read, 0 at
// the end of the input; -1 with errno for any failure but EINTR and EAGAIN,
// which only mean "wait again".
ssize_t ReadUnlessStopped(int descriptor, std::span<char> buffer);

// Holds the stop signals off while alive, for work that must not be cut in
// half (putting every output under its name); one that comes meanwhile is
// noted when they are let through again.
class StopSignalsHeldOff {
 public:
  StopSignalsHeldOff();
  StopSignalsHeldOff(const StopSignalsHeldOff&) = delete;
  StopSignalsHeldOff& operator=(const StopSignalsHeldOff&) = delete;
  ~StopSignalsHeldOff();

  // The calling thread's signal mask as it was, the stop signals let through.
  const sigset_t& before() const noexcept { return before_; }

 private:
  sigset_t before_;
};

// Ends the program by the stop signal that came, with its default action.
// REQUIRES: StopSignal() != 0.
[[noreturn]] void EndByStopSignal();

}  // namespace tamblo
