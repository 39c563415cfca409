#include "driver/run_lock.h"

#include <unistd.h>

namespace tamblo {
namespace {

void SayThatItWaits(Console& console) {
  if (!ConsoleAtLineStart()) console.Write("\r\n");
  console.WriteLine(kWaitingNotice);
}

}  // namespace

std::string LockFileName() { return "TAMBLO." + std::to_string(::geteuid()) + ".LCK"; }

RunLock::RunLock(Console& console)
    : turn_(LockFileName(), Unit::Directory, [&console] { SayThatItWaits(console); }) {}

}  // namespace tamblo
