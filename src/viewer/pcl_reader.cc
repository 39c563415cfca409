#include "viewer/pcl_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace tamblo {
namespace {

// Cursor arithmetic stays within this, so no run of relative moves can
// overflow; every position that far out is off the page anyway.
constexpr std::int64_t kCursorLimit = PclValue::kLimit;

// How the data of one raster row began and ended, for the form check.
struct RowData {
  std::uint64_t count = 0;
  std::uint8_t first = 0;
  std::uint8_t last = 0;
};

// Follows the stream through tamblo's form and keeps the first place where
// it leaves it.
class TambloFormCheck {
 public:
  void OnText(const PclItem& text) {
    Deviate(text.offset, "text or control bytes outside any command");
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
    }
    next_ = next_ == StepName::kEndRaster ? StepName::kColumn
                                          : static_cast<StepName>(static_cast<int>(next_) + 1);
  }

  void OnEnd(std::uint64_t offset) {
    if (next_ < StepName::kColumn) {
      Deviate(offset, "the file ends before the page set-up is complete");
    } else if (next_ != StepName::kColumn) {
      Deviate(offset, "the file ends inside the commands of a row");
    }
  }

  bool in_form() const noexcept { return !deviation_; }
  std::string deviation() const { return deviation_.value_or(""); }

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
        last_row_ = value;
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
        break;
    }
    return std::nullopt;
  }

  void Deviate(std::uint64_t offset, const std::string& why) {
    if (!deviation_) deviation_ = "byte " + std::to_string(offset) + ": " + why;
  }

  StepName next_ = StepName::kOrientation;
  std::int64_t column_ = 0;
  std::int64_t last_row_ = -1;
  std::optional<std::string> deviation_;
};

class PageReader {
 public:
  explicit PageReader(ByteSource& source) : scanner_(source) {}

  PclReading Read() && {
    PclItem item = scanner_.Next();
    RequirePclStart(item);
    for (; item.kind != PclItem::Kind::kEnd; item = scanner_.Next()) {
      if (item.kind == PclItem::Kind::kText) {
        form_.OnText(item);
      } else {
        form_.OnCommand(item.command, Carry(item.command));
      }
    }
    form_.OnEnd(item.offset);
    reading_.stream_bytes = item.offset;
    reading_.in_tamblo_form = form_.in_form();
    reading_.form_deviation = form_.deviation();
    return std::move(reading_);
  }

 private:
  static void RequirePclStart(const PclItem& first) {
    if (first.kind == PclItem::Kind::kEnd) throw PclError(0, "empty file, not a PCL stream");
    if (first.kind == PclItem::Kind::kText) {
      throw PclError(0, "not a PCL stream: it begins with byte " + HexByte(first.first_byte) +
                            ", not with ESC");
    }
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
    }
    return {};
  }

  static void Require(const PclCommand& command, bool supported, const char* what) {
    if (!supported) throw PclError(command.offset, command.Spelled() + ": " + what);
  }

  static std::int64_t MovedCursor(std::int64_t cursor, const PclValue& value) {
    const std::int64_t moved = value.has_sign ? cursor + value.Truncated() : value.Truncated();
    return std::clamp(moved, -kCursorLimit, kCursorLimit);
  }

  RowData TransferRow(const PclCommand& command) {
    const std::int64_t row = cursor_y_;
    if (row < 0 || row >= kPageHeight) {
      throw PclError(command.offset, "raster row " + std::to_string(row) +
                                         " lies outside the page (rows 0 to 2549)");
    }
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
    ++reading_.raster_rows;
    cursor_y_ = row + 1;
    cursor_x_ = left_margin_;
    return data;
  }

  // The eight dots of `byte` from `column` rightward, clipped to the page.
  void PaintByte(std::int32_t row, std::int64_t column, std::uint8_t byte) {
    if (byte == 0 || column >= kPageWidth || column + 8 <= 0) return;
    if (column % 8 == 0 && column >= 0) {
      reading_.page.RowAt(row)[static_cast<std::size_t>(column / 8)] |= byte;
      return;
    }
    for (std::int32_t bit = 0; bit < 8; ++bit) {
      const std::int64_t x = column + bit;
      if ((byte & (0x80u >> bit)) != 0 && x >= 0 && x < kPageWidth) {
        reading_.page.SetBlack(static_cast<std::int32_t>(x), row);
      }
    }
  }

  PclScanner scanner_;
  PclReading reading_;
  TambloFormCheck form_;
  std::int64_t cursor_x_ = 0;
  std::int64_t cursor_y_ = 0;
  std::int64_t left_margin_ = 0;
};

}  // namespace

PclReading ReadPclPage(ByteSource& source) { return PageReader(source).Read(); }

PclReading ReadPclPage(std::span<const std::uint8_t> bytes) {
  SpanSource source(bytes);
  return ReadPclPage(source);
}

}  // namespace tamblo
