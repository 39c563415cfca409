// The ends of a page as two files in the current directory: the vertex file
// in a record file (Unit::ScratchFile), the page in an output file
// (Unit::OutputFile); by default the program's own, TAMBLO.TMP and
// TAMBLO.LST, which the benchmark measures too.
//
// Each file is created (or emptied) when the run opens it. Finish closes the
// page, then closes and erases the scratch file. Ends left unfinished by a
// failure close whatever is open without a check and erase nothing. The
// page is never the scratch file under another name: emptying it would
// empty the records the bands are about to read (common/file_claim.h).
#pragma once

#include <optional>

#include "common/output_file.h"
#include "common/record_file.h"
#include "page/pipeline.h"

namespace tamblo {

// The names the program gives its two files.
inline constexpr const char* kScratchFileName = "TAMBLO.TMP";
inline constexpr const char* kOutputFileName = "TAMBLO.LST";

class FilePageEnds final : public PageEnds {
 public:
  // The names must outlive the ends.
  explicit FilePageEnds(const char* scratch_name = kScratchFileName,
                        const char* page_name = kOutputFileName) noexcept
      : scratch_name_(scratch_name), page_name_(page_name) {}

  RecordFile& OpenStore() override;
  ByteSink& OpenSink() override;
  void Finish() override;

  // The files, for the counts of a run. REQUIRES: the file has been opened.
  const RecordFile& scratch() const { return *scratch_; }
  const OutputFile& output() const { return *output_; }

 private:
  const char* scratch_name_;
  const char* page_name_;
  std::optional<RecordFile> scratch_;
  std::optional<OutputFile> output_;  // closed before the scratch file
};

}  // namespace tamblo
