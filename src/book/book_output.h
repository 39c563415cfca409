// The outputs of a set, and how they come into being: all together, once
// the set is complete, or not at all.
//
//   - PCL: one stream, the pages one after the other, each page the program's
//     own stream and every page after the first preceded by a form feed and
//     a printer reset (0C 1B 45), which end the page before it; nothing
//     follows the last page, so a set of one page is the program's file.
//   - PDF: one document, a page for each page, named in its outline by the
//     page's label, through image/page_image.h.
//   - PNG: one 1-bit file for each page, its name made from a pattern that
//     holds one %d (with an optional 0 flag and width, "maze-%03d.png") for
//     the page's number in the set, from 1; "%%" stands for a "%".
//
// "-" as the PCL or PDF output is standard output, written as the pages
// come (nothing can be renamed there).
//
// A set may have an answer key besides: one more output, of one of the
// three formats, which takes the pages the set says (its answers and plans)
// while the others take the rest; each output numbers and joins its own
// pages as above. The key is named in messages by its own option
// ("--key=answers.pdf") and found, claimed, locked and committed with the
// others, under the same rules.
//
// SetOutputs takes them in three steps:
//   1. Found (image/image_file.h) before the seeds are read: the PCL and PDF
//      outputs (the key's too), refused (a usage error) when two are one
//      file, through any link, or one is the seed file being read, naming
//      both options.
//   2. Claimed before the first page is drawn: every PNG name found and
//      refused likewise (against the other outputs, the seed file and each
//      other); then the set takes its turn on the outputs (below); then every
//      output's temporary file made in its directory (a PNG's closed again at
//      once, so that a set of any length holds no more descriptors than a
//      page), so that an output that cannot be written ends the set before
//      anything is drawn, with its name and the system's reason.
//   3. Committed once every page is in: every file is closed first, so that
//      any write error shows, and only then is each put under its name, with
//      the stop signals held off (book/set_stop.h). A set that fails or is
//      stopped before that, wherever it is, leaves nothing under any name.
// Each PNG is written, on the thread that drew its page, into its
// temporary file as soon as the page is drawn.
//
// Sets of one user writing the same outputs take turns, as tamblo's runs do
// (common/turn_lock.h): from the claim to the end of the commit a set holds
// the lock file ".tamblo-book.<uid>.lock" in the directory of its PCL
// stream, of its PDF and of its first PNG page (those written under a
// temporary name), taken in one order of the directories so that two sets
// never wait for each other. A set that has to wait says so first, once, and
// a stop ends the wait. A set's outputs are therefore always all of one set.
// A lock refused ends the set with a ProgramError naming the lock file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_page.h"
#include "common/paper.h"
#include "common/turn_lock.h"
#include "image/image_file.h"
#include "image/page_image.h"

namespace tamblo {

class PngPattern {
 public:
  // Nothing when `pattern` does not hold exactly one %d of that form.
  static std::optional<PngPattern> Parse(std::string_view pattern);
  std::string NameOf(int number) const;
  const std::string& text() const noexcept { return text_; }

 private:
  std::string text_;
  std::string before_;
  std::string after_;
  bool zero_padded_ = false;
  int width_ = 0;
};

// The outputs asked for; "-" for standard output. A key names one.
struct OutputNames {
  std::optional<std::string> pcl;
  std::optional<std::string> pdf;
  std::optional<PngPattern> png;
};

// The seed file being read, which no output may be.
struct SeedFileShown {
  FileIdentity file;
  std::string option;  // "--seeds=seeds.txt"
};

// The pages of an earlier set that a set of `pages` pages leaves beside its
// own: the names the pattern gives the pages after its last, as far as they
// are there.
std::vector<std::string> EarlierPngPages(const PngPattern& pattern, std::size_t pages);

// Told the name of an output before the set waits for its turn on it.
using TurnWaitNotice = std::function<void(const std::string& output)>;

// What the PDF says of itself.
struct PdfLook {
  std::string title;
  PointSize paper;
  std::string creator;
  // Points beyond every side of each page's trim, its boxes set; none: a
  // page is its paper.
  std::optional<double> bleed{};
};

class SetOutputs {
 public:
  // Step 1. Throws a ProgramError (common/program_error.h): a usage error
  // for two outputs that are one file, a writing error for a name that
  // cannot be written. `key_option` names the key in messages.
  SetOutputs(OutputNames names, std::optional<SeedFileShown> seed_file);
  SetOutputs(OutputNames names, std::optional<OutputNames> key, std::string key_option,
             std::optional<SeedFileShown> seed_file);
  SetOutputs(const SetOutputs&) = delete;
  SetOutputs& operator=(const SetOutputs&) = delete;
  ~SetOutputs();

  // Step 2, for a set of `pages` pages; `waiting` is told before the set
  // waits for its turn.
  void Claim(std::size_t pages, const PdfLook& pdf, const TurnWaitNotice& waiting);
  // The same with a key, for a set whose page k goes to the key where
  // `in_key[k]`, the key's PDF saying `key_pdf`.
  void Claim(const std::vector<bool>& in_key, const PdfLook& pdf, const PdfLook& key_pdf,
             const TurnWaitNotice& waiting);

  // What concerns page `index` of the set alone, on the thread that drew
  // it: its PNG written, its dots compressed for the PDF.
  void Finish(std::size_t index, DrawnPage& page);
  // Page `index` handed on to its output's streams, in the set's order.
  void Take(std::size_t index, DrawnPage& page);

  // Step 3.
  void Commit();

 private:
  // An output found, with the option that names it in messages.
  struct Named {
    ImageTarget target;
    std::string option;  // "--pdf=set.pdf", "--png=maze-%03d.png (page 3)"
  };
  // The set's outputs, or the key: what each of its formats is, found and
  // made, with its own pages.
  struct Destination {
    OutputNames names;
    std::optional<std::string> option;  // the key's, for every format
    std::optional<Named> pcl_found;
    std::optional<Named> pdf_found;
    std::unique_ptr<ImageFile> pcl;
    std::unique_ptr<ImageFile> pdf_file;
    std::unique_ptr<PdfDocument> pdf;
    std::vector<std::unique_ptr<ImageFile>> pngs;
    bool first_pcl_page = true;
    std::size_t pages = 0;
  };
  void Find(Destination& destination);
  void Refuse(const Named& output) const;
  // Every PNG name of either output, of each its targets.
  std::vector<std::vector<ImageTarget>> FindPngs() const;
  void TakeTurns(const std::vector<const ImageTarget*>& outputs, const TurnWaitNotice& waiting);
  void Open(Destination& destination, std::vector<ImageTarget>& pngs, const PdfLook& pdf);
  std::string PngOption(const Destination& destination, std::size_t index) const;
  // The set's outputs, then the key if there is one.
  std::vector<Destination*> Destinations();
  std::vector<const Destination*> Destinations() const;

  // First, so that they are given up last, once every file is done with.
  std::vector<std::unique_ptr<TurnLock>> turns_;
  std::optional<SeedFileShown> seed_file_;
  Destination set_;
  std::optional<Destination> key_;
  // Of each page of the set: whether it goes to the key, and its index
  // among its output's pages.
  std::vector<std::pair<bool, std::size_t>> place_;
};

}  // namespace tamblo
