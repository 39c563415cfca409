#include "viewer/tamblo_outline.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "page/page_scene.h"
#include "page/pipeline.h"
#include "viewer/pcl_reader.h"
#include "viewer/pcl_scanner.h"

namespace tamblo {
namespace {

// The rows of a page in tamblo's form as its commands place them, each as
// its writer sent it.
std::map<std::int32_t, OutlineRow> RowsSent(const std::vector<std::uint8_t>& page) {
  SpanSource source(page);
  PclScanner scanner(source);
  std::map<std::int32_t, OutlineRow> rows;
  std::int64_t column = 0;
  std::int64_t row = 0;
  for (PclItem item = scanner.Next(); item.kind != PclItem::Kind::kEnd; item = scanner.Next()) {
    const PclCommand& command = item.command;
    if (command.Is('*', 'p', 'X')) column = command.value.whole;
    if (command.Is('*', 'p', 'Y')) row = command.value.whole;
    if (!command.Is('*', 'b', 'W')) continue;
    std::vector<std::uint8_t> data(command.data_bytes);
    EXPECT_EQ(scanner.ReadData(data), data.size());
    rows[static_cast<std::int32_t>(row)] = {static_cast<std::int16_t>(column),
                                            static_cast<std::int16_t>(data.size()), data.front(),
                                            data.back()};
  }
  return rows;
}

// Every seed's page has the outline, row for row, and reads as a page that
// tamblo could have written.
TEST(TamblosOutline, IsTheOutlineOfEverySeedsPage) {
  for (const std::string seed : {"", "abc", "Maze1234", "zz top!", "00000000"}) {
    SCOPED_TRACE(seed);
    MemoryPageEnds ends;
    DrawPage(SceneOf(seed), ends);
    const std::vector<std::uint8_t>& page = ends.sink().bytes();
    EXPECT_EQ(page.size(), kTamblosPageBytes);
    const std::map<std::int32_t, OutlineRow> rows = RowsSent(page);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kTamblosLastRow - kTamblosFirstRow + 1));
    EXPECT_EQ(rows.begin()->first, kTamblosFirstRow);
    for (const auto& [row, sent] : rows) {
      ASSERT_TRUE(sent == TamblosOutlineRow(row)) << "row " << row;
    }
    SpanSource source(page);
    PclPageReader reader(source);
    const PclPage* read = reader.NextPage();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->form.verdict, TambloForm::Verdict::kYes) << read->form.detail;
  }
}

}  // namespace
}  // namespace tamblo
