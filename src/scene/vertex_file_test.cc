#include "scene/vertex_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "scene/height_field.h"
#include "scene/vertex_file_list.h"
#include "support/fixed_scene.h"
#include "support/known_good.h"
#include "support/real48_figures.h"
#include "support/seeded_maze.h"
#include "support/sha256.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

using testing::ScopedTempDirectory;
using testing::ToDouble;

VertexRecord AtDistance(int distance) {
  VertexRecord record;
  record.Distance = Real48::FromInt(distance);
  return record;
}

// Follows the list from DrawFirst and checks that it holds every record
// once, in order of distance, with DrawPrev the exact reverse.
void ExpectConsistentList(RecordFile& file, std::int32_t count, std::int32_t DrawFirst,
                          std::int32_t DrawLast) {
  std::vector<bool> seen(static_cast<std::size_t>(count), false);
  std::int32_t previous = NoRecord;
  std::int32_t at = DrawFirst;
  std::int32_t visited = 0;
  Real48 last_distance;
  while (at != NoRecord && visited <= count) {
    ASSERT_TRUE(at >= 0 && at < count) << "link out of the file: " << at;
    ASSERT_FALSE(seen[static_cast<std::size_t>(at)]) << "record " << at << " met twice";
    seen[static_cast<std::size_t>(at)] = true;
    const VertexRecord record = ReadVertex(file, at);
    ASSERT_EQ(record.DrawPrev, previous) << "at record " << at;
    if (visited > 0) {
      ASSERT_LE(record.Distance, last_distance) << "at record " << at;
    }
    last_distance = record.Distance;
    previous = at;
    at = record.DrawNext;
    ++visited;
  }
  EXPECT_EQ(visited, count);
  EXPECT_EQ(previous, DrawLast);
}

TEST(VertexRecord, IsTwentySixLittleEndianBytes) {
  const VertexRecord record{.Distance = 3.4_r48,
                            .ProjAcross = -1.0_r48,
                            .ProjUp = 0.0_r48,
                            .DrawNext = 0x01020304,
                            .DrawPrev = NoRecord};
  const VertexRecord::Bytes bytes = record.Encode();
  EXPECT_EQ(bytes, (VertexRecord::Bytes{0x82, 0x9A, 0x99, 0x99, 0x99, 0x59,  //
                                        0x81, 0x00, 0x00, 0x00, 0x00, 0x80,  //
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
                                        0x04, 0x03, 0x02, 0x01,              //
                                        0xFF, 0xFF, 0xFF, 0xFF}));
  const VertexRecord back = VertexRecord::Decode(bytes);
  EXPECT_EQ(back.Encode(), bytes);
}

// The order in which the list draws the records of the file.
std::vector<std::int32_t> DrawingOrder(RecordFile& file, const DrawList& list) {
  std::vector<std::int32_t> order;
  for (std::int32_t at = list.ends.DrawFirst; at != NoRecord && order.size() < 100;) {
    order.push_back(at);
    at = ReadVertex(file, at).DrawNext;
  }
  return order;
}

TEST(InsertVertex, PlacesEachRecordByDistanceWithTheTieRules) {
  struct Case {
    std::vector<int> distances;
    std::vector<std::int32_t> order;
  } const cases[] = {
      {{5}, {0}},
      {{5, 3}, {0, 1}},  // nearer: the new nearest end
      {{5, 7}, {1, 0}},  // farther: the new farthest end
      {{5, 5}, {1, 0}},  // equal to the one just before: drawn before it
      {{5, 3, 4, 4}, {0, 3, 2, 1}},
      {{1, 2, 3, 4, 5}, {4, 3, 2, 1, 0}},
      {{9, 3, 7, 3}, {0, 2, 3, 1}},  // met toward the nearer end, an equal one is drawn after
      {{3, 1, 3}, {0, 2, 1}},        // met toward the farther end, an equal one is drawn before
  };
  // With one slot, and with a slot for each distance from 1 to 9.
  for (const Case& c : cases) {
    for (const int slots : {1, 9}) {
      ScopedTempDirectory directory;
      RecordFile file("TAMBLO.TMP", VertexRecordSize, Unit::ScratchFile);
      DrawList list(0.5, 9.5, static_cast<std::size_t>(slots));
      const auto size = static_cast<std::int32_t>(c.distances.size());
      for (std::int32_t n = 0; n < size; ++n) {
        InsertVertex(file, list, n, AtDistance(c.distances[static_cast<std::size_t>(n)]));
      }
      EXPECT_EQ(DrawingOrder(file, list), c.order)
          << ::testing::PrintToString(c.distances) << ", " << slots << " slots";
      ExpectConsistentList(file, size, list.ends.DrawFirst, list.ends.DrawLast);
      file.Close();
      EXPECT_EQ(std::filesystem::file_size("TAMBLO.TMP"), c.distances.size() * VertexRecordSize);
    }
  }
}

TEST(InsertVertex, LinksTwoRecordsBothWays) {
  ScopedTempDirectory directory;
  RecordFile file("TAMBLO.TMP", VertexRecordSize, Unit::ScratchFile);
  DrawList list;
  InsertVertex(file, list, 0, AtDistance(5));
  EXPECT_EQ(list.ends.DrawFirst, 0);
  EXPECT_EQ(list.ends.DrawLast, 0);
  InsertVertex(file, list, 1, AtDistance(3));
  const VertexRecord first = ReadVertex(file, 0);
  const VertexRecord second = ReadVertex(file, 1);
  EXPECT_EQ(first.DrawPrev, NoRecord);
  EXPECT_EQ(first.DrawNext, 1);
  EXPECT_EQ(second.DrawPrev, 0);
  EXPECT_EQ(second.DrawNext, NoRecord);
  EXPECT_EQ(list.ends.DrawLast, 1);
}

// The placement rule stated plainly: records of one distance stand together,
// farthest distances first; a new record nearer than the cursor goes first
// among those of its distance, a farther one last, one as far as the cursor
// immediately before it.
class PlacementModel {
 public:
  void Insert(std::int32_t number, int distance) {
    std::list<std::int32_t>& same = groups_[distance];
    if (cursor_ == nullptr || distance < cursor_distance_) {
      cursor_ = &*same.insert(same.begin(), number);
    } else if (distance > cursor_distance_) {
      cursor_ = &*same.insert(same.end(), number);
    } else {
      const auto at = std::find(same.begin(), same.end(), *cursor_);
      cursor_ = &*same.insert(at, number);
    }
    cursor_distance_ = distance;
  }
  std::vector<std::int32_t> Order() const {
    std::vector<std::int32_t> order;
    for (const auto& [distance, same] : groups_)
      order.insert(order.end(), same.begin(), same.end());
    return order;
  }

 private:
  std::map<int, std::list<std::int32_t>, std::greater<>> groups_;
  const std::int32_t* cursor_ = nullptr;
  int cursor_distance_ = 0;
};

std::vector<std::int32_t> FullDrawingOrder(RecordFile& file, std::int32_t DrawFirst) {
  std::vector<std::int32_t> order;
  for (std::int32_t at = DrawFirst; at != NoRecord && order.size() <= 100000;) {
    order.push_back(at);
    at = ReadVertex(file, at).DrawNext;
  }
  return order;
}

// Checks what the searches start from: for every slot the window holds, the
// first record of the list in it or, for a slot that holds none, in the next
// one that does; and that no record lies beyond the window.
void ExpectSlotStarts(RecordFile& file, const DrawList& list) {
  const ListSlots& slots = list.slots;
  const std::size_t from = slots.held_from();
  const std::size_t end = std::min(slots.count(), from + ListSlots::kCapacity);
  std::vector<std::int32_t> first(slots.count(), NoRecord);
  std::size_t previous_slot = 0;
  for (std::int32_t at = list.ends.DrawFirst; at != NoRecord;) {
    const VertexRecord record = ReadVertex(file, at);
    const std::size_t slot = slots.SlotOf(record.Distance);
    ASSERT_GE(slot, previous_slot) << "record " << at << " stands after a nearer slot's";
    ASSERT_LT(slot, end) << "record " << at << " lies beyond the window";
    if (first[slot] == NoRecord) first[slot] = at;
    previous_slot = slot;
    at = record.DrawNext;
  }
  for (std::size_t slot = end; slot-- > from + 1;) {
    if (first[slot - 1] == NoRecord) first[slot - 1] = first[slot];
  }
  for (std::size_t slot = from; slot < end; ++slot) {
    ASSERT_EQ(slots.FirstFrom(slot), first[slot]) << "slot " << slot;
  }
}

TEST(InsertVertex, FollowsThePlacementRuleOverLongListsWithManyTies) {
  // Distances that repeat often, wander slowly or jump about, with slots over
  // their range, over a part of it (the rest counted in the end slots), or
  // one slot for them all; no more slots than the window holds, since
  // records that jump about over all of them are nothing a lattice gives
  // (the tests below move the window).
  std::mt19937 random(13);
  struct Case {
    const char* what;
    std::function<int(int)> distance_of;
    double nearest;
    double farthest;
    int records;
  } const cases[] = {
      {"few distances", [&](int) { return static_cast<int>(random() % 200); }, 0, 199, 50000},
      {"slowly nearer", [&](int n) { return 40000 - n / 3 + static_cast<int>(random() % 7); },
       23000, 40010, 50000},
      {"rows", [&](int n) { return (n % 134) * 50 + static_cast<int>(random() % 3000); }, 0, 9700,
       50000},
      {"rows, slots over a third of them",
       [&](int n) { return (n % 134) * 50 + static_cast<int>(random() % 3000); }, 3000, 6000, 6000},
      {"one slot", [&](int) { return static_cast<int>(random() % 500); }, 0, 0, 2000},
  };
  for (const Case& c : cases) {
    RecordFile file = RecordFile::InMemory(VertexRecordSize);
    DrawList list(c.nearest, c.farthest,
                  std::min(static_cast<std::size_t>(c.records / ListSlots::kRecordsPerSlot),
                           ListSlots::kCapacity));
    PlacementModel model;
    for (int n = 0; n < c.records; ++n) {
      const int distance = c.distance_of(n);
      InsertVertex(file, list, n, AtDistance(distance));
      model.Insert(n, distance);
    }
    EXPECT_EQ(FullDrawingOrder(file, list.ends.DrawFirst), model.Order()) << c.what;
    ExpectConsistentList(file, c.records, list.ends.DrawFirst, list.ends.DrawLast);
    ExpectSlotStarts(file, list);
    // Two or three writes per insertion: the new record and its neighbours.
    EXPECT_LE(file.records_written(), 3 * c.records) << c.what;
  }
}

// Records in rows, as the lattice gives them: each row spans a window of
// distances that moves a little nearer from row to row, and now and then a
// record belongs to a row well behind. With a slot for about every two
// records a search reads its slot's first record and one more or two.
TEST(InsertVertex, FollowsThePlacementRuleAsTheSearchesMoveAlongTheList) {
  std::mt19937 random(29);
  RecordFile file = RecordFile::InMemory(VertexRecordSize);
  constexpr int kRows = 400;
  constexpr int kRowLength = 240;
  constexpr int kRecords = kRows * kRowLength;
  DrawList list(10'000'000 - 100 * kRows, 10'000'000 + 100 * 80 + 5000,
                kRecords / ListSlots::kRecordsPerSlot);
  PlacementModel model;
  for (int n = 0; n < kRecords; ++n) {
    const int row = n / kRowLength;
    const int column = n % kRowLength - kRowLength / 2;
    const int back = random() % 997 == 0 ? static_cast<int>(random() % 80) : 0;
    const int distance =
        10'000'000 - 100 * (row - back) + column * column / 3 + static_cast<int>(random() % 5);
    InsertVertex(file, list, n, AtDistance(distance));
    model.Insert(n, distance);
  }
  EXPECT_LT(file.records_read(), 4 * kRecords);
  EXPECT_EQ(FullDrawingOrder(file, list.ends.DrawFirst), model.Order());
  ExpectConsistentList(file, kRecords, list.ends.DrawFirst, list.ends.DrawLast);
  ExpectSlotStarts(file, list);
}

// Records that come farther than the window reaches, which a lattice's
// rows should never give: four window's worth of slots over distances
// 32768 to 65536 (two slots a unit), a sweep from 65000 to 33000 that moves
// the window on to the nearer end, then records behind it, some as far as a
// record of the sweep, on either side of the cursor. Each is placed by the
// rule, and only the window's slots are kept.
TEST(InsertVertex, PlacesARecordFartherThanTheWindowReachesByTheRule) {
  RecordFile file = RecordFile::InMemory(VertexRecordSize);
  DrawList list(32768, 65536, 4 * ListSlots::kCapacity);
  PlacementModel model;
  std::int32_t n = 0;
  const auto insert = [&](int distance) {
    InsertVertex(file, list, n, AtDistance(distance));
    model.Insert(n++, distance);
  };
  for (int distance = 65000; distance >= 33000; distance -= 500) insert(distance);
  const std::size_t held_from = list.slots.held_from();
  ASSERT_GT(held_from, list.slots.SlotOf(Real48::FromInt(45000)));
  // Farther than the cursor and as far as a record listed, then nearer than
  // the cursor and as far as one, then farther than all, then beyond the
  // window and nearer than a record listed in it, and again as far as the
  // cursor.
  for (const int distance : {50000, 45000, 65500, 60250, 33250, 60250, 60250}) {
    insert(distance);
    if (distance != 33250) {
      EXPECT_LT(list.slots.SlotOf(Real48::FromInt(distance)), list.slots.held_from()) << distance;
    }
  }
  EXPECT_EQ(list.slots.held_from(), held_from);
  EXPECT_EQ(FullDrawingOrder(file, list.ends.DrawFirst), model.Order());
  ExpectConsistentList(file, n, list.ends.DrawFirst, list.ends.DrawLast);
  ExpectSlotStarts(file, list);
}

// A list whose links something else has rewritten: record 2 leads back to
// record 0, or out of the file, or to a negative number.
void BreakLink(RecordFile& file, std::int32_t number, std::size_t link_at, std::int32_t to) {
  VertexRecord::Bytes bytes;
  file.ReadRecord(number, bytes);
  for (std::size_t k = 0; k < 4; ++k) {
    bytes[link_at + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(to) >> (8 * k));
  }
  file.WriteRecord(number, bytes);
}

TEST(InsertVertex, EndsTheRunOnAListThatLoopsOrLeadsOutOfTheFile) {
  // The list 0 1 2 3 at distances 50 40 30 20; with one slot every search
  // starts at record 0 and walks along DrawNext.
  struct Case {
    const char* what;
    std::size_t link_at;
    std::int32_t to;
    int distance;  // of the record then inserted
  } const cases[] = {
      {"a cycle", VertexRecord::kDrawNextAt, 0, 1},
      {"a link past the last record", VertexRecord::kDrawNextAt, 1000, 1},
      {"a negative link", VertexRecord::kDrawNextAt, -7, 1},
      {"a link back past the last record", VertexRecord::kDrawPrevAt, 1000, 35},
      {"a negative link back", VertexRecord::kDrawPrevAt, -7, 35},
  };
  for (const Case& c : cases) {
    RecordFile file = RecordFile::InMemory(VertexRecordSize);
    DrawList list;
    for (int n = 0; n < 4; ++n) InsertVertex(file, list, n, AtDistance(50 - 10 * n));
    BreakLink(file, 2, c.link_at, c.to);
    try {
      InsertVertex(file, list, 4, AtDistance(c.distance));
      ADD_FAILURE() << c.what << ": the insertion went through";
    } catch (const RunError& failure) {
      EXPECT_EQ(failure.number(), error::ShortRead) << c.what;
      EXPECT_EQ(failure.unit(), Unit::ScratchFile) << c.what;
    }
  }
}

class VertexFileTest : public ::testing::Test {
 protected:
  RecordFile NewScratchFile() {
    return RecordFile("TAMBLO.TMP", VertexRecordSize, Unit::ScratchFile);
  }
  ScopedTempDirectory directory_;
};

TEST_F(VertexFileTest, HoldsTheFixedSceneFarthestFirst) {
  const SceneParams params = testing::FixedSceneParams();
  const MazeGrid maze = testing::MazeOf("abc");
  RecordFile file = NewScratchFile();
  const auto [DrawFirst, DrawLast] = BuildVertexFile(params, maze, SceneView(params, maze), file);
  // The cost of the insertion searches, each from the first record of its
  // slot: searches from the record inserted last read 981669 records.
  EXPECT_EQ(file.records_read(), 35211);
  EXPECT_EQ(file.records_written(), 40457);
  EXPECT_EQ(DrawFirst, 0);
  EXPECT_EQ(DrawLast, 13532);
  EXPECT_NEAR(ToDouble(ReadVertex(file, 0).Distance), 437.5415, 5e-5);
  EXPECT_NEAR(ToDouble(ReadVertex(file, 13532).Distance), 318.6180, 5e-5);
  file.Close();
  EXPECT_EQ(std::filesystem::file_size("TAMBLO.TMP"), 355368u);
}

TEST_F(VertexFileTest, IsTheSameFileOnEveryMachine) {
  for (const testing::KnownFile& c : testing::KnownGoodFiles()) {
    if (c.file != "TAMBLO.TMP") continue;
    const SceneParams params = testing::FixedSceneParams();
    const MazeGrid maze = testing::MazeOf(c.seed);
    RecordFile file = NewScratchFile();
    const auto [DrawFirst, DrawLast] = BuildVertexFile(params, maze, SceneView(params, maze), file);
    ExpectConsistentList(file, 13668, DrawFirst, DrawLast);
    file.Close();
    EXPECT_EQ(testing::Sha256OfFile("TAMBLO.TMP"), c.sha256) << "seed " << c.seed;
  }
}

TEST_F(VertexFileTest, WritesNothingWhenTheEyeWouldStandOnTheSurface) {
  SceneParams params = testing::FixedSceneParams();
  params.XSamples = 1;
  params.YSamples = 1;
  const MazeGrid maze = testing::MazeOf("abc");
  RecordFile file = NewScratchFile();
  const SceneView view(params, maze);
  ASSERT_FALSE(view.Projects());
  const ListEnds list = BuildVertexFile(params, maze, view, file);
  EXPECT_EQ(list.DrawFirst, NoRecord);
  EXPECT_EQ(list.DrawLast, NoRecord);
  EXPECT_EQ(file.records_written(), 0);
  EXPECT_EQ(std::filesystem::file_size("TAMBLO.TMP"), 0u);
}

TEST_F(VertexFileTest, OfAnEmptyWalkIsAnEmptyList) {
  SceneParams params = testing::FixedSceneParams();
  const MazeGrid maze = testing::MazeOf("abc");
  const SceneView view(params, maze);
  params.YSamples = 0;
  RecordFile file = NewScratchFile();
  const ListEnds list = BuildVertexFile(params, maze, view, file);
  EXPECT_EQ(list.DrawFirst, NoRecord);
  EXPECT_EQ(list.DrawLast, NoRecord);
  EXPECT_EQ(std::filesystem::file_size("TAMBLO.TMP"), 0u);
}

TEST_F(VertexFileTest, KeepsItsListConsistentForManySeeds) {
  SceneParams params = testing::FixedSceneParams();
  for (const char* seed : {" ", "a", "~~~~~~~~", "\x80\x81\x82"}) {
    const MazeGrid maze = testing::MazeOf(seed);
    RecordFile file = NewScratchFile();
    const auto [DrawFirst, DrawLast] = BuildVertexFile(params, maze, SceneView(params, maze), file);
    EXPECT_EQ(DrawFirst, 0) << seed;
    EXPECT_EQ(DrawLast, 13532) << seed;
    ExpectConsistentList(file, 13668, DrawFirst, DrawLast);
  }
}

// Scenes of the smallest and the largest maze and of the program's at four
// times its samples along each axis, seen from the lowest and the steepest
// elevations and some between: a search reads its slot's first record and
// one or two more (about 2.6 reads a point; at sixteen times the points,
// where the window's slots are wider, 3.5 from 30 degrees and 4.3 from 80),
// and the window spans every row's reach: a search that started behind it
// would walk back tens of records. Every list holds its records in order.
TEST_F(VertexFileTest, ReadsAFewRecordsAPointAtEverySizeAndElevation) {
  struct Case {
    MazeSize size;
    int samples_per_cell;  // along each axis; the program's is 4
    int elevation;
  } const cases[] = {
      {kSmallestMazeSize, 4, 10}, {kSmallestMazeSize, 4, 80}, {kLargestMazeSize, 4, 10},
      {kLargestMazeSize, 4, 30},  {kLargestMazeSize, 4, 60},  {kLargestMazeSize, 4, 80},
      {kProgramMazeSize, 16, 30}, {kProgramMazeSize, 16, 80},
  };
  for (const Case& c : cases) {
    SceneParams params = testing::FixedSceneParams();
    params.XEnd = Real48::FromInt(4 * c.size.rows + 5);
    params.YEnd = Real48::FromInt(4 * c.size.columns + 5);
    params.XSamples = static_cast<std::int16_t>(c.samples_per_cell * (c.size.rows + 1) + 2);
    params.YSamples = static_cast<std::int16_t>(c.samples_per_cell * (c.size.columns + 1) + 2);
    params.Elevation = Real48::FromInt(c.elevation);
    const MazeGrid maze = testing::MazeOf("abc", c.size);
    RecordFile file = RecordFile::InMemory(VertexRecordSize);
    const auto [DrawFirst, DrawLast] = BuildVertexFile(params, maze, SceneView(params, maze), file);
    const std::int32_t points = params.XSamples * params.YSamples;
    const std::string scene = std::to_string(c.size.columns) + " x " + std::to_string(c.size.rows) +
                              ", " + std::to_string(points) + " points, " +
                              std::to_string(c.elevation) + " degrees";
    EXPECT_LT(file.records_read(), 5 * points) << scene;
    ExpectConsistentList(file, points, DrawFirst, DrawLast);
  }
}

// A point that cannot be projected ends the run with the records of the
// points before it in the file, linked as they would be had nothing failed.
// Along a single row of samples running far out to negative Y, Toward falls
// from point to point and the squares of the distance grow past the largest
// Real48 about halfway.
TEST_F(VertexFileTest, APointThatOverflowsLeavesThePointsBeforeItInTheFile) {
  SceneParams params = testing::FixedSceneParams();
  params.XStart = 0.0_r48;
  params.XEnd = 1.0_r48;
  params.XSamples = 1;
  params.YStart = 0.0_r48;
  params.YEnd = -6.5e18_r48;
  params.YSamples = 100;
  const MazeGrid maze = testing::MazeOf("abc");
  const SceneView view(params, maze);

  // The same points one after the other, each inserted as soon as it is
  // projected.
  RecordFile expected = RecordFile::InMemory(VertexRecordSize);
  DrawList list;
  std::int32_t projected = 0;
  try {
    WalkLattice(params, [&](Real48 X, Real48 Y) {
      const ProjectedPoint point = view.Project(X, Y, HeightAt(maze, X, Y));
      InsertVertex(
          expected, list, projected,
          {.Distance = point.Distance, .ProjAcross = point.ProjAcross, .ProjUp = point.ProjUp});
      ++projected;
    });
    FAIL() << "every point was projected";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.number(), error::RealOverflow);
  }
  ASSERT_GT(projected, 20);
  ASSERT_LT(projected, 80);

  RecordFile file = NewScratchFile();
  try {
    BuildVertexFile(params, maze, view, file);
    FAIL() << "the vertex file was completed";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.number(), error::RealOverflow);
  }
  ASSERT_EQ(file.record_count(), projected);
  for (std::int32_t n = 0; n < projected; ++n) {
    EXPECT_EQ(ReadVertex(file, n).Encode(), ReadVertex(expected, n).Encode()) << "record " << n;
  }
}

}  // namespace
}  // namespace tamblo
