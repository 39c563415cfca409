#include "image/image_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/program_error.h"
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

// A link of one's own is followed, as asked, and what it leads to is
// replaced only by a complete file: until then, and after a failed write,
// the file keeps its bytes. A chain of links, each relative to its own
// directory, leads to the file at its end; the links stay links.
TEST_F(ImageFileTest, WritesThroughALinkOfOnesOwnOnlyWhenComplete) {
  fs::create_directories("pictures/old");
  std::ofstream("pictures/old/maze.png") << "old page";
  fs::create_symlink("old/maze.png", "pictures/latest.png");
  fs::create_symlink("pictures/latest.png", "maze.png");
  {
    ImageFile file("maze.png");
    WriteText(file, "abandoned");
    file.Close();
    EXPECT_EQ(Contents("pictures/old/maze.png"), "old page");
  }
  EXPECT_EQ(Contents("pictures/old/maze.png"), "old page");
  {
    ImageFile file("maze.png");
    WriteText(file, "page");
    file.Close();
    EXPECT_EQ(Contents("pictures/old/maze.png"), "old page");
    file.Commit();
  }
  EXPECT_TRUE(fs::is_symlink("maze.png"));
  EXPECT_TRUE(fs::is_symlink("pictures/latest.png"));
  EXPECT_EQ(Contents("pictures/old/maze.png"), "page");
  // Nothing is left beside the file: the temporary file was made in its
  // directory and renamed there.
  EXPECT_EQ(std::distance(fs::directory_iterator("pictures/old"), fs::directory_iterator()), 1);
}

// A pipe someone else planted at the name is replaced, never opened, so it
// gets nothing; someone else's link or file further along a chain of the
// user's own links is refused, as tamblo refuses it for its page.
TEST_F(ImageFileTest, SomeoneElsesNamesAreNeverWrittenInto) {
  ASSERT_EQ(::mkfifo("out.png", 0666), 0);
  std::ofstream("victim") << "precious";
  fs::create_symlink("victim", "planted");
  fs::create_symlink("planted", "mine.png");
  if (::lchown("out.png", kSomeoneElse, kSomeoneElse) != 0 ||
      ::lchown("planted", kSomeoneElse, kSomeoneElse) != 0) {
    GTEST_SKIP() << "giving a name to another user needs root";
  }
  // A reader, so that a pipe that is opened takes the bytes at once.
  const int reader = ::open("out.png", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    ImageFile file("out.png");
    WriteText(file, "page");
    file.Commit();
  }
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0);
  ::close(reader);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("out.png")));
  EXPECT_EQ(Contents("out.png"), "page");
  try {
    ImageFile file("mine.png");
    ADD_FAILURE() << "someone else's link on the way was followed";
  } catch (const ProgramError& error) {
    EXPECT_STREQ(error.what(), "mine.png: cannot create: Permission denied");
  }
  EXPECT_EQ(Contents("victim"), "precious");
}

// Someone else's name in a sticky directory cannot be renamed over: it is
// refused when the target is looked for, before anything is written, not
// when the file is done.
TEST_F(ImageFileTest, SomeoneElsesNameInAStickyDirectoryIsRefusedAtOnce) {
  constexpr uid_t kUser = 4000;
  fs::create_directory("shared");
  std::ofstream("shared/out.png") << "theirs";
  if (::chown("shared/out.png", kSomeoneElse, kSomeoneElse) != 0) {
    GTEST_SKIP() << "giving a file to another user needs root";
  }
  ASSERT_EQ(::chmod("shared", 01777), 0);
  ASSERT_EQ(::chmod(".", 0755), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setresgid(kUser, kUser, kUser) != 0 || ::setresuid(kUser, kUser, kUser) != 0) {
      ::_exit(126);
    }
    try {
      FindImageTarget("shared/out.png");
      ::_exit(1);
    } catch (const ProgramError& error) {
      ::_exit(std::string(error.what()) == "shared/out.png: cannot create: Operation not permitted"
                  ? 0
                  : 2);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not refused, 2: another message";
  EXPECT_EQ(Contents("shared/out.png"), "theirs");
}

// Two names are one file when they are one name in one directory or one
// file by any link, whether it is there yet or not.
TEST_F(ImageFileTest, TellsTwoNamesForOneFile) {
  fs::create_directory("sub");
  fs::create_symlink("sub", "alias");
  fs::create_symlink("sub/new.png", "to-new.png");
  std::ofstream("sub/old.png") << "old";
  fs::create_hard_link("sub/old.png", "hard.png");
  const auto one_file = [](const std::string& a, const std::string& b) {
    return AreOneFile(FindImageTarget(a), FindImageTarget(b));
  };
  EXPECT_TRUE(one_file("sub/new.png", "alias/new.png"));
  EXPECT_TRUE(one_file("sub/new.png", "./to-new.png"));
  EXPECT_TRUE(one_file("sub/old.png", "hard.png"));
  EXPECT_TRUE(one_file("/dev/null", "/dev/null"));
  EXPECT_FALSE(one_file("sub/new.png", "sub/old.png"));
  EXPECT_FALSE(one_file("sub/new.png", "new.png"));
  struct stat old;
  ASSERT_EQ(::stat("sub/old.png", &old), 0);
  EXPECT_TRUE(IsTheFile(FindImageTarget("alias/old.png"), {old.st_dev, old.st_ino}));
  EXPECT_FALSE(IsTheFile(FindImageTarget("sub/new.png"), {old.st_dev, old.st_ino}));
}

// A parked file holds no descriptor, and is written from its start once
// resumed; a file put under its temporary name meanwhile is refused.
TEST_F(ImageFileTest, AParkedFileIsResumedOnlyWhenStillItsOwn) {
  {
    ImageFile file("out.png");
    file.Park();
    EXPECT_EQ(file.stream(), nullptr);
    file.Resume();
    WriteText(file, "page");
    file.Commit();
  }
  EXPECT_EQ(Contents("out.png"), "page");
  ImageFile file("other.png");
  file.Park();
  const std::string temporary = ".other.png.tmp-" + std::to_string(::getpid()) + "-0";
  ASSERT_TRUE(fs::exists(temporary));
  // Another user's file in its place, which may well have the same inode.
  fs::remove(temporary);
  std::ofstream(temporary) << "planted";
  if (::chown(temporary.c_str(), kSomeoneElse, kSomeoneElse) != 0) {
    GTEST_SKIP() << "giving a file to another user needs root";
  }
  try {
    file.Resume();
    ADD_FAILURE() << "another file was taken for the temporary file";
  } catch (const ProgramError& error) {
    EXPECT_STREQ(error.what(), "other.png: cannot write: Permission denied");
  }
  EXPECT_EQ(Contents(temporary), "planted");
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
