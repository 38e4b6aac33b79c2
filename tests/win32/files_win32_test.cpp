// The save file and the version download on Windows, in a working directory
// of the test's own.
#include <windows.h>

#include <filesystem>

#include "game/files.h"
#include "support.h"

namespace vqz {
namespace {

class Win32Files : public testing::GameTest {
 protected:
  static std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(Win32Files, ReplaceFileCreatesTheFolderAndReplacesTheFileWhole) {
  ASSERT_TRUE(replace_file("./file", "./file/userdata.txt", "a0\x01z"));
  EXPECT_EQ(file_bytes("./file/userdata.txt"), "a0\x01z");
  ASSERT_TRUE(replace_file("./file", "./file/userdata.txt", "b1\n"));
  EXPECT_EQ(file_bytes("./file/userdata.txt"), "b1\n");  // no line-end translation
  ASSERT_TRUE(replace_file("./file", "./file/userdata.txt", ""));
  EXPECT_EQ(file_bytes("./file/userdata.txt"), "");
  // No temporary file is left beside it.
  EXPECT_EQ(names_in("file"), std::vector<std::string>{"userdata.txt"});
}

TEST_F(Win32Files, ReplaceFileFailsWhenTheFolderCannotBeMade) {
  write_file("file", "not a folder");
  EXPECT_FALSE(replace_file("./file", "./file/userdata.txt", "a0aa"));
  EXPECT_EQ(file_bytes("file"), "not a folder");
}

TEST_F(Win32Files, FailedDownloadLeavesTheFileEmpty) {
  write_file("data.txt", "3\n");
  // Nothing listens on the discard port here (and wine has no curl at all):
  // either way the old answer must not survive.
  download("http://127.0.0.1:9/vqz/data.txt", "data.txt", [] { Sleep(20); });
  EXPECT_TRUE(std::filesystem::exists("data.txt"));
  EXPECT_EQ(file_bytes("data.txt"), "");
}

}  // namespace
}  // namespace vqz
