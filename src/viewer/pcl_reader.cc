#include "viewer/pcl_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "viewer/foreign_format.h"

namespace tamblo {
namespace {

// Cursor arithmetic stays within this, so no run of relative moves can
// overflow; every position that far out is off the page anyway.
constexpr std::int64_t kCursorLimit = 1'000'000'000;

// How the data of one raster row began and ended, for the form check.
struct RowData {
  std::uint64_t count = 0;
  std::uint8_t first = 0;
  std::uint8_t last = 0;
};

std::int32_t BandOf(std::int64_t row) {
  return static_cast<std::int32_t>(row / kTamblosBandRows) + 1;
}

// The last row of tamblo's picture within the band: where a run cut at the
// band's end stops.
std::int64_t LastPictureRowOfBand(std::int32_t band) {
  return std::min<std::int64_t>(std::int64_t{band} * kTamblosBandRows - 1, kTamblosLastRow);
}

// Follows one page through tamblo's form and keeps the first place where it
// leaves it.
class TambloFormCheck {
 public:
  explicit TambloFormCheck(std::uint64_t first_byte) : first_byte_(first_byte) {}

  void OnText(std::uint64_t offset) {
    Deviate(offset, "text or control bytes outside any command");
  }

  void OnCommand(const PclCommand& command, const RowData& row) {
    if (deviation_) return;
    const Step& step = kSteps[static_cast<std::size_t>(next_)];
    const std::string spelled = command.Spelled();
    if (!command.Is(step.parameter, step.group, step.letter)) {
      Deviate(command.offset, spelled + " where tamblo writes " + step.spelled);
    } else if (!command.first_in_sequence || !command.last_in_sequence) {
      Deviate(command.offset, spelled + " shares its escape sequence with other commands");
    } else if (!InTamblosNumberForm(command.value)) {
      Deviate(command.offset, spelled + ": tamblo writes its numbers as plain digits");
    } else if (const std::optional<std::string> why = CheckValue(command.value.whole, row)) {
      Deviate(command.offset, spelled + *why);
    } else if (const std::optional<std::string> outside = CheckOutline(row)) {
      LeaveOutline(command.offset, *outside);
    }
    next_ = next_ == StepName::kEndRaster ? StepName::kColumn
                                          : static_cast<StepName>(static_cast<int>(next_) + 1);
  }

  TambloForm Verdict(std::uint64_t end_byte) const {
    TambloForm form;
    if (deviation_) {
      form.detail = *deviation_;
      return form;
    }
    form.ends_between_rows = next_ == StepName::kColumn;
    if (outline_deviation_) {
      form.verdict = TambloForm::Verdict::kOtherPicture;
      form.detail = *outline_deviation_;
      return form;
    }
    if (form.ends_between_rows && last_row_ >= kTamblosLastRow) {
      form.verdict = TambloForm::Verdict::kYes;
      return form;
    }
    form.verdict = TambloForm::Verdict::kIncomplete;
    form.detail = WithThousands(end_byte - first_byte_) + " of " +
                  WithThousands(kTamblosPageBytes) + " bytes, " + WhereItEnds();
    return form;
  }

 private:
  enum class StepName {
    kOrientation,
    kResolution,
    kPresentation,
    kColumn,
    kRow,
    kStartRaster,
    kTransfer,
    kEndRaster,
  };
  struct Step {
    char parameter;
    char group;
    char letter;
    const char* spelled;
  };
  static constexpr std::array<Step, 8> kSteps = {{
      {'&', 'l', 'O', "ESC&l1O"},
      {'*', 't', 'R', "ESC*t300R"},
      {'*', 'r', 'F', "ESC*r0F"},
      {'*', 'p', 'X', "ESC*p<column>X"},
      {'*', 'p', 'Y', "ESC*p<row>Y"},
      {'*', 'r', 'A', "ESC*r1A"},
      {'*', 'b', 'W', "ESC*b<count>W"},
      {'*', 'r', 'B', "ESC*rB"},
  }};

  std::string WhereItEnds() const {
    if (next_ < StepName::kColumn) return "ends inside the page set-up";
    if (next_ != StepName::kColumn) {
      return "ends inside the commands of a row, in band " + std::to_string(BandOf(row_));
    }
    if (last_row_ < 0) return "ends after the page set-up";
    const std::int32_t band = BandOf(last_row_);
    if (last_row_ == LastPictureRowOfBand(band)) return "ends after band " + std::to_string(band);
    return "ends inside band " + std::to_string(band) + ", after row " + std::to_string(last_row_);
  }

  // End raster is the one command that tamblo writes without a number.
  bool InTamblosNumberForm(const PclValue& value) const noexcept {
    return next_ == StepName::kEndRaster ? value.length == 0 : value.IsPlainNumber();
  }

  // What is wrong with the command's number (a plain, unsigned one) at this
  // step, if anything.
  std::optional<std::string> CheckValue(std::int64_t value, const RowData& row) {
    const std::string where =
        std::string(" where tamblo writes ") + kSteps[static_cast<std::size_t>(next_)].spelled;
    switch (next_) {
      case StepName::kOrientation:
      case StepName::kStartRaster:
        if (value != 1) return where;
        break;
      case StepName::kResolution:
        if (value != kDotsPerInch) return where;
        break;
      case StepName::kPresentation:
        if (value != 0) return where;
        break;
      case StepName::kColumn:
        column_ = value;
        if (value % 8 != 0 || value > kPageWidth - 8) {
          return ": tamblo starts a row at a multiple of 8 from 0 to 3288";
        }
        break;
      case StepName::kRow:
        if (value <= last_row_) return ": tamblo writes each row once, in increasing order";
        row_ = value;
        break;
      case StepName::kTransfer:
        if (row.count == 0 || row.first == 0 || row.last == 0) {
          return ": tamblo trims the blank bytes at both ends of a row";
        }
        if (column_ / 8 + static_cast<std::int64_t>(row.count) > kPageRowBytes) {
          return ": the row runs past the right edge of the page";
        }
        break;
      case StepName::kEndRaster:
        last_row_ = row_;
        break;
    }
    return std::nullopt;
  }

  // Where the row, in tamblo's form so far, leaves tamblo's outline, if it
  // does: tamblo writes every row of its outline, in order, each from the
  // same column to the same column with the same first and last byte.
  std::optional<std::string> CheckOutline(const RowData& row) const {
    if (outline_deviation_) return std::nullopt;
    const std::string name = "row " + std::to_string(row_);
    if (next_ == StepName::kRow) {
      const std::int64_t expected = last_row_ < 0 ? kTamblosFirstRow : last_row_ + 1;
      if (expected > kTamblosLastRow) {
        return name + " lies below tamblo's picture, which ends at row " +
               std::to_string(kTamblosLastRow);
      }
      if (row_ != expected) {
        return name + " where tamblo's picture has row " + std::to_string(expected);
      }
    } else if (next_ == StepName::kTransfer) {
      const OutlineRow& outline = TamblosOutlineRow(static_cast<std::int32_t>(row_));
      const auto last_column = [](std::int64_t column, std::uint64_t bytes) {
        return std::to_string(column + 8 * static_cast<std::int64_t>(bytes) - 1);
      };
      if (column_ != outline.column || row.count != static_cast<std::uint64_t>(outline.bytes)) {
        return name + " spans columns " + std::to_string(column_) + " to " +
               last_column(column_, row.count) + " where tamblo's picture spans " +
               std::to_string(outline.column) + " to " +
               last_column(outline.column, static_cast<std::uint64_t>(outline.bytes));
      }
      if (row.first != outline.first) {
        return name + " begins with byte " + HexByte(row.first) + " where tamblo's picture has " +
               HexByte(outline.first);
      }
      if (row.last != outline.last) {
        return name + " ends with byte " + HexByte(row.last) + " where tamblo's picture has " +
               HexByte(outline.last);
      }
    }
    return std::nullopt;
  }

  void Deviate(std::uint64_t offset, const std::string& why) {
    if (!deviation_) deviation_ = AtByte(offset) + why;
  }

  void LeaveOutline(std::uint64_t offset, const std::string& why) {
    if (!outline_deviation_) outline_deviation_ = AtByte(offset) + why;
  }

  std::uint64_t first_byte_;
  StepName next_ = StepName::kOrientation;
  std::int64_t column_ = 0;
  std::int64_t row_ = -1;       // of the row whose commands are being read
  std::int64_t last_row_ = -1;  // of the last whole row
  std::optional<std::string> deviation_;
  std::optional<std::string> outline_deviation_;
};

}  // namespace

std::string WithThousands(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) grouped += ',';
    grouped += digits[k];
  }
  return grouped;
}

class PclPageReader::Reader {
 public:
  explicit Reader(ByteSource& source) : scanner_(source), row_inked_(kPageHeight, false) {
    const std::span<const std::uint8_t> head = scanner_.PeekBytes(kSignatureBytes);
    if (head.empty()) scanner_.Fail(0, "empty file, not a PCL stream");
    if (head[0] != kEscape) {
      if (const std::optional<std::string_view> format = ForeignFormatOf(head)) {
        scanner_.Fail(0, "a " + std::string(*format) + " file, not PCL");
      }
      scanner_.Fail(0,
                    "not a PCL stream: it begins with byte " + HexByte(head[0]) + ", not with ESC");
    }
  }

  const PclPage* NextPage() {
    StartPage();
    for (PclItem item = scanner_.Next();; item = scanner_.Next()) {
      switch (item.kind) {
        case PclItem::Kind::kEnd:
          if (!marked_ && page_.number > 1) return nullptr;
          return FinishPage(item.offset);
        case PclItem::Kind::kFormFeed:
          if (marked_) {
            ending_ = Break::kFormFeed;
            return FinishPage(item.offset);
          }
          form_.OnText(item.offset);
          MoveToNextPage();
          break;
        case PclItem::Kind::kText:
          form_.OnText(item.offset);
          Note(in_vector_graphics_ ? UndrawnContent::Kind::kVectorGraphics
                                   : UndrawnContent::Kind::kText,
               item.offset, in_vector_graphics_ ? kVectorGraphics : kText);
          break;
        case PclItem::Kind::kJobLine:
          CheckLanguageEntered(item);
          CheckWhatTheJobHolds();
          if (PassOver(item.offset)) continue;
          break;
        case PclItem::Kind::kCommand:
          if (IsReset(item.command) || item.command.IsUniversalExit()) {
            if (marked_) {
              ending_ = item.command.IsUniversalExit() ? Break::kUniversalExit : Break::kReset;
              return FinishPage(item.command.offset);
            }
            Reset();
            if (item.command.IsUniversalExit()) {
              CheckWhatTheJobHolds();
              if (PassOver(item.command.offset)) {
                opening_ = true;
                continue;
              }
            } else if (opening_ && PassOver(item.command.offset)) {
              opening_ = false;
              continue;
            }
          }
          form_.OnCommand(item.command, Carry(item.command));
          break;
      }
      opening_ = false;
    }
  }

  const std::vector<UndrawnContent>& undrawn() const noexcept { return undrawn_; }
  std::uint64_t offset() const noexcept { return scanner_.offset(); }

 private:
  static constexpr const char* kText = "text not drawn";
  static constexpr const char* kVectorGraphics = "HP-GL/2 vector graphics not drawn";
  static constexpr const char* kFonts = "fonts not drawn";

  // What ended the last page, and so how the next one opens.
  enum class Break : std::uint8_t { kNone, kFormFeed, kReset, kUniversalExit };

  static bool IsReset(const PclCommand& command) {
    return command.kind == PclCommand::Kind::kTwoCharacter && command.parameter == 'E';
  }

  // The bitmap is kept from page to page, and only the rows the last page
  // inked are made white again.
  void StartPage() {
    for (const std::int32_t row : inked_rows_) {
      std::ranges::fill(page_.bitmap.RowAt(row), std::uint8_t{0});
      row_inked_[static_cast<std::size_t>(row)] = false;
    }
    inked_rows_.clear();
    ++page_.number;
    page_.first_byte = scanner_.offset();
    page_.end_byte = 0;
    page_.raster_rows = 0;
    page_.black_dots = 0;
    page_.picture.reset();
    form_ = TambloFormCheck(page_.first_byte);
    marked_ = false;
    // The reset that opens a page after a form feed, and a job header and
    // the reset after it, are not the page's own.
    opening_ = ending_ == Break::kFormFeed || ending_ == Break::kUniversalExit;
    switch (ending_) {
      case Break::kNone:
        break;
      case Break::kFormFeed:
        MoveToNextPage();
        break;
      case Break::kReset:
        Reset();
        break;
      case Break::kUniversalExit:
        Reset();
        CheckWhatTheJobHolds();
        break;
    }
    ending_ = Break::kNone;
  }

  const PclPage* FinishPage(std::uint64_t end_byte) {
    page_.end_byte = end_byte;
    page_.form = form_.Verdict(end_byte);
    return &page_;
  }

  // Leaves the item that ends at the scanner's offset out of the page when
  // nothing of the page comes before it, and says whether it did.
  bool PassOver(std::uint64_t item_offset) {
    if (page_.first_byte != item_offset) return false;
    page_.first_byte = scanner_.offset();
    form_ = TambloFormCheck(page_.first_byte);
    return true;
  }

  // A job line that enters another language ends the reading: what follows
  // is not PCL.
  void CheckLanguageEntered(const PclItem& line) const {
    const std::optional<std::string> language = LanguageEntered(line.line);
    if (language && *language != "PCL") {
      scanner_.Fail(line.offset, "@PJL ENTER LANGUAGE=" + *language + ": the job is in " +
                                     FormatOfLanguage(*language) + ", not PCL");
    }
  }

  // After a universal exit or a job line, the next bytes may open another
  // format: a printer finds the job's language there.
  void CheckWhatTheJobHolds() {
    const std::span<const std::uint8_t> head = scanner_.PeekBytes(kSignatureBytes);
    if (const std::optional<std::string_view> format = ForeignFormatOf(head)) {
      scanner_.Fail(scanner_.offset(), "the job is in " + std::string(*format) + ", not PCL");
    }
  }

  void Reset() {
    MoveToNextPage();
    left_margin_ = 0;
    in_vector_graphics_ = false;
  }

  void MoveToNextPage() {
    cursor_x_ = 0;
    cursor_y_ = 0;
  }

  // Text and vector graphics put something on the page; fonts and other
  // commands only prepare it.
  void Note(UndrawnContent::Kind kind, std::uint64_t offset, std::string description) {
    if (kind == UndrawnContent::Kind::kText || kind == UndrawnContent::Kind::kVectorGraphics) {
      marked_ = true;
    }
    const bool known = std::any_of(undrawn_.begin(), undrawn_.end(),
                                   [kind](const UndrawnContent& c) { return c.kind == kind; });
    if (!known) undrawn_.push_back({kind, offset, std::move(description)});
  }

  // Carries out one command; for a raster row, says how its data went.
  RowData Carry(const PclCommand& command) {
    const std::int64_t value = command.value.Truncated();
    if (command.Is('&', 'l', 'O')) {
      Require(command, value == 1, "only landscape orientation (1) is supported");
    } else if (command.Is('*', 't', 'R')) {
      Require(command, value == kDotsPerInch, "only 300 dpi raster graphics are supported");
    } else if (command.Is('*', 'r', 'F')) {
      Require(command, value == 0, "only presentation mode 0 is supported");
    } else if (command.Is('*', 'b', 'M')) {
      Require(command, value == 0, "only uncompressed raster rows (method 0) are supported");
    } else if (command.Is('*', 'p', 'X')) {
      cursor_x_ = MovedCursor(cursor_x_, command.value);
    } else if (command.Is('*', 'p', 'Y')) {
      cursor_y_ = MovedCursor(cursor_y_, command.value);
    } else if (command.Is('*', 'r', 'A')) {
      left_margin_ = value == 1 ? cursor_x_ : 0;
      cursor_x_ = left_margin_;
    } else if (command.Is('*', 'b', 'Y')) {
      cursor_y_ = std::min(kCursorLimit, cursor_y_ + std::max<std::int64_t>(value, 0));
      cursor_x_ = left_margin_;
    } else if (command.Is('*', 'b', 'W')) {
      return TransferRow(command);
    } else {
      StepOver(command);
    }
    return {};
  }

  // A command that draws nothing here: noted by kind, unless it puts
  // nothing on a page anyway.
  void StepOver(const PclCommand& command) {
    const bool is_job_control = command.Is('%', 0, 'X') || command.Is('*', 'r', 'B') ||
                                command.Is('*', 'r', 'C') || command.Is('&', 'l', 'X') ||
                                IsReset(command);
    if (is_job_control) {
      if (command.Is('%', 0, 'X')) in_vector_graphics_ = false;
      return;
    }
    if (command.Is('%', 0, 'B')) {
      in_vector_graphics_ = true;
      Note(UndrawnContent::Kind::kVectorGraphics, command.offset, kVectorGraphics);
    } else if (command.Is('%', 0, 'A')) {
      in_vector_graphics_ = false;
    } else if (command.Is('&', 'p', 'X')) {
      Note(UndrawnContent::Kind::kText, command.offset, kText);
    } else if (command.parameter == '(' || command.parameter == ')' || command.Is('*', 'c', 'D') ||
               command.Is('*', 'c', 'E') || command.Is('*', 'c', 'F')) {
      Note(UndrawnContent::Kind::kFonts, command.offset, kFonts);
    } else {
      Note(UndrawnContent::Kind::kOtherCommands, command.offset,
           "commands not carried out (the first: " + command.Spelled() + ")");
    }
  }

  void Require(const PclCommand& command, bool supported, const char* what) const {
    if (!supported) scanner_.Fail(command.offset, command.Spelled() + ": " + what);
  }

  static std::int64_t MovedCursor(std::int64_t cursor, const PclValue& value) {
    const std::int64_t moved = value.has_sign ? cursor + value.Truncated() : value.Truncated();
    return std::clamp(moved, -kCursorLimit, kCursorLimit);
  }

  RowData TransferRow(const PclCommand& command) {
    const std::int64_t row = cursor_y_;
    if (row < 0 || row >= kPageHeight) {
      scanner_.Fail(command.offset, "raster row " + std::to_string(row) +
                                        " lies outside the page (rows 0 to 2549)");
    }
    marked_ = true;
    RowData data;
    data.count = command.data_bytes;
    std::array<std::uint8_t, 1024> chunk{};
    std::int64_t column = left_margin_;
    for (std::size_t got; (got = scanner_.ReadData(chunk)) > 0;) {
      if (column == left_margin_) data.first = chunk[0];
      data.last = chunk[got - 1];
      for (std::size_t k = 0; k < got; ++k, column += 8) {
        PaintByte(static_cast<std::int32_t>(row), column, chunk[k]);
      }
    }
    ++page_.raster_rows;
    cursor_y_ = row + 1;
    cursor_x_ = left_margin_;
    return data;
  }

  // The eight dots of `byte` from `column` rightward, clipped to the page:
  // the part in the page byte the column falls in, and for a column between
  // bytes the rest in the next.
  void PaintByte(std::int32_t row, std::int64_t column, std::uint8_t byte) {
    if (byte == 0 || column >= kPageWidth || column + 8 <= 0) return;
    const std::int64_t k = column >= 0 ? column / 8 : (column - 7) / 8;
    const auto shift = static_cast<int>(column - 8 * k);
    Ink(row, k, static_cast<std::uint8_t>(byte >> shift));
    if (shift > 0) Ink(row, k + 1, static_cast<std::uint8_t>(byte << (8 - shift)));
  }

  // ORs `bits` into byte k of the row, when it is on the page, and counts
  // the dots it turns black into the page's dots and picture box.
  void Ink(std::int32_t row, std::int64_t k, std::uint8_t bits) {
    if (k < 0 || k >= kPageRowBytes) return;
    std::uint8_t& target = page_.bitmap.RowAt(row)[static_cast<std::size_t>(k)];
    const auto added = static_cast<std::uint8_t>(bits & ~target);
    if (added == 0) return;
    target |= added;
    page_.black_dots += std::popcount(added);
    const auto left = static_cast<std::int32_t>(8 * k + std::countl_zero(added));
    const auto right = static_cast<std::int32_t>(8 * k + 7 - std::countr_zero(added));
    if (!page_.picture) {
      page_.picture = DotBox{left, row, right, row};
    } else {
      DotBox& box = *page_.picture;
      box = {std::min(box.left, left), std::min(box.top, row), std::max(box.right, right),
             std::max(box.bottom, row)};
    }
    if (!row_inked_[static_cast<std::size_t>(row)]) {
      row_inked_[static_cast<std::size_t>(row)] = true;
      inked_rows_.push_back(row);
    }
  }

  PclScanner scanner_;
  PclPage page_;
  TambloFormCheck form_{0};
  std::vector<UndrawnContent> undrawn_;
  // The rows inked since the page started, by row and as a list, to clear
  // for the next page.
  std::vector<bool> row_inked_;
  std::vector<std::int32_t> inked_rows_;
  bool marked_ = false;  // something has been put on the page
  // A reset here still belongs to the break or the job header before it.
  bool opening_ = false;
  Break ending_ = Break::kNone;  // what ended the last page
  bool in_vector_graphics_ = false;
  std::int64_t cursor_x_ = 0;
  std::int64_t cursor_y_ = 0;
  std::int64_t left_margin_ = 0;
};

PclPageReader::PclPageReader(ByteSource& source) : reader_(std::make_unique<Reader>(source)) {}
PclPageReader::~PclPageReader() = default;

const PclPage* PclPageReader::NextPage() { return reader_->NextPage(); }

const std::vector<UndrawnContent>& PclPageReader::undrawn() const noexcept {
  return reader_->undrawn();
}

std::uint64_t PclPageReader::offset() const noexcept { return reader_->offset(); }

}  // namespace tamblo
