// tamblo's console as a test expects to see it: the dialogue before the
// seed, off a terminal, and the failure report after whatever was shown.
#pragma once

#include <string>

namespace tamblo::testing {

// Everything the program writes before it reads the seed, off a terminal.
inline const std::string kDialogue =
    "                                 Maze Generator\r\n"
    " \r\n"
    " \r\n"
    " \r\n"
    "     The maze will be outputted to TAMBLO.LST.\r\n"
    " \r\n"
    "     Random number seed?  ";

// What the console shows when a run fails after showing `shown`: the report
// on a line of its own.
inline std::string ReportAfter(const std::string& shown, const std::string& report) {
  const bool at_line_start = shown.empty() || shown.back() == '\n';
  return shown + (at_line_start ? "" : "\r\n") + report + "\r\n";
}

}  // namespace tamblo::testing
