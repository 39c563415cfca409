#include "page/file_page_ends.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "common/run_error.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

TEST(FilePageEnds, WriteTheMemoryPageToThePageFileAndEraseTheScratchFile) {
  testing::ScopedTempDirectory directory;
  const PageScene scene = SceneOf("abc");
  FilePageEnds files("SCENE.TMP", "PAGE.LST");
  const ListEnds on_disk = DrawPage(scene, files);
  MemoryPageEnds memory;
  const ListEnds in_memory = DrawPage(scene, memory);
  EXPECT_EQ(testing::ReadFileBytes("PAGE.LST"), memory.sink().bytes());
  EXPECT_FALSE(std::filesystem::exists("SCENE.TMP"));
  EXPECT_EQ(files.scratch().records_written(), memory.store().records_written());
  EXPECT_EQ(files.output().bytes_written(),
            static_cast<std::int64_t>(memory.sink().bytes().size()));
  EXPECT_EQ(on_disk.DrawFirst, in_memory.DrawFirst);
  EXPECT_EQ(on_disk.DrawLast, in_memory.DrawLast);
}

TEST(FilePageEnds, NeverTakeTheScratchFileForThePage) {
  // Under its own name or through a link of the user's, the scratch file is
  // refused as the page, and its records stay for the bands to read.
  testing::ScopedTempDirectory directory;
  for (const char* page_name : {"SCENE.TMP", "LINK.LST"}) {
    SCOPED_TRACE(page_name);
    FilePageEnds ends("SCENE.TMP", page_name);
    RecordFile& store = ends.OpenStore();
    VertexRecord::Bytes record;
    record.fill(0x5A);
    store.WriteRecord(0, record);
    if (std::string_view(page_name) == "LINK.LST") {
      ASSERT_EQ(::symlink("SCENE.TMP", page_name), 0);
    }
    try {
      ends.OpenSink();
      ADD_FAILURE() << "the scratch file was taken for the page";
    } catch (const RunError& failure) {
      EXPECT_EQ(failure.number(), error::AccessDenied);
      EXPECT_EQ(failure.unit(), Unit::OutputFile);
      EXPECT_EQ(failure.operation(), Operation::Create);
    }
    VertexRecord::Bytes kept{};
    store.ReadRecord(0, kept);
    EXPECT_EQ(kept, record);
    std::filesystem::remove("LINK.LST");
  }
}

}  // namespace
}  // namespace tamblo
