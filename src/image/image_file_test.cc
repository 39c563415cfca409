#include "image/image_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace tamblo {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kSomeoneElse = 65534;  // nobody

std::string Contents(const std::string& path) {
  const std::vector<std::uint8_t> bytes = testing::ReadFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

void WriteText(ImageFile& file, const std::string& text) {
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file.stream()), text.size());
}

class ImageFileTest : public ::testing::Test {
 protected:
  testing::ScopedTempDirectory directory_;
};

TEST_F(ImageFileTest, AppearsUnderItsNameOnlyWhenCommitted) {
  std::ofstream("out.png") << "old";
  {
    ImageFile file("out.png");
    WriteText(file, "new");
    file.Close();
    EXPECT_EQ(Contents("out.png"), "old");
    file.Commit();
  }
  EXPECT_EQ(Contents("out.png"), "new");
  {
    ImageFile file("out.png");
    WriteText(file, "abandoned");
  }
  EXPECT_EQ(Contents("out.png"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(ImageFileTest, TakesTheUmasksMode) {
  const mode_t previous = ::umask(027);
  {
    ImageFile file("out.png");
    file.Commit();
  }
  ::umask(previous);
  EXPECT_EQ(fs::status("out.png").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A link planted by someone else at the name, or at the temporary name, is
// never written through: the file it leads to keeps its bytes.
TEST_F(ImageFileTest, APlantedLinkIsReplacedNotFollowed) {
  std::ofstream("victim") << "precious";
  fs::create_symlink("victim", "out.png");
  const std::string temporary = ".out.png.tmp-" + std::to_string(::getpid()) + "-0";
  fs::create_symlink("victim", temporary);
  if (::lchown("out.png", kSomeoneElse, kSomeoneElse) != 0) {
    GTEST_SKIP() << "giving a link to another user needs root";
  }
  {
    ImageFile file("out.png");
    WriteText(file, "page");
    file.Commit();
  }
  EXPECT_EQ(Contents("victim"), "precious");
  EXPECT_FALSE(fs::is_symlink("out.png"));
  EXPECT_EQ(Contents("out.png"), "page");
  EXPECT_TRUE(fs::is_symlink(temporary));
}

// A hard link at the name: the name gets the new picture, the other name
// keeps the old file.
TEST_F(ImageFileTest, AHardLinkKeepsItsFile) {
  std::ofstream("victim") << "precious";
  fs::create_hard_link("victim", "out.png");
  {
    ImageFile file("out.png");
    WriteText(file, "page");
    file.Commit();
  }
  EXPECT_EQ(Contents("victim"), "precious");
  EXPECT_EQ(Contents("out.png"), "page");
}

// A link of one's own is followed, as asked.
TEST_F(ImageFileTest, WritesThroughALinkOfOnesOwn) {
  fs::create_directory("pictures");
  fs::create_symlink("pictures/maze.png", "maze.png");
  {
    ImageFile file("maze.png");
    WriteText(file, "page");
    file.Commit();
  }
  EXPECT_TRUE(fs::is_symlink("maze.png"));
  EXPECT_EQ(Contents("pictures/maze.png"), "page");
}

// A device or pipe is written as it is: it cannot be renamed over.
TEST_F(ImageFileTest, WritesADeviceDirectly) {
  ImageFile file("/dev/null");
  WriteText(file, "page");
  file.Commit();
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace tamblo
