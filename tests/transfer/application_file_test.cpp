#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "transfer/application_file.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;

class ApplicationFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    for (const char* d : {"cwd", "bin1", "bin2", "program", "config", "share"}) fs::create_directory(root_ / d);
  }
  std::string Dir(const char* d) const { return (root_ / d).string(); }
  void Touch(const char* d, const char* name) const { std::ofstream(root_ / d / name) << "x"; }

  test::TempDir temp_;
  const fs::path root_{temp_.path()};
};

TEST(ApplicationFileName, PackageNamesBecomeDpcNamesAndUnsafeOnesNone) {
  EXPECT_EQ(ApplicationFileName(std::string_view("KVX40APP", 8)), "KVX40APP.DPC");
  EXPECT_EQ(ApplicationFileName(std::string_view("APP\0\0\0\0\0", 8)), "APP.DPC");
  EXPECT_EQ(ApplicationFileName("APP     "), "APP.DPC");
  EXPECT_EQ(ApplicationFileName(""), "");
  EXPECT_EQ(ApplicationFileName("        "), "");
  EXPECT_EQ(ApplicationFileName("../../x"), "");
  EXPECT_EQ(ApplicationFileName("/etc/pas"), "");
  EXPECT_EQ(ApplicationFileName("A\\B"), "");
  EXPECT_EQ(ApplicationFileName("A\nB"), "");
}

TEST_F(ApplicationFileTest, CurrentDirectoryFirstThenPathInOrder) {
  std::string path = Dir("bin1") + ":" + Dir("bin2");
  EXPECT_EQ(FindApplicationFile("APP.DPC", Dir("cwd"), path), "");
  Touch("bin2", "APP.DPC");
  EXPECT_EQ(FindApplicationFile("APP.DPC", Dir("cwd"), path), Dir("bin2") + "/APP.DPC");
  Touch("bin1", "app.dpc");  // case does not matter
  EXPECT_EQ(FindApplicationFile("APP.DPC", Dir("cwd"), path), Dir("bin1") + "/app.dpc");
  Touch("cwd", "App.Dpc");
  EXPECT_EQ(FindApplicationFile("APP.DPC", Dir("cwd"), path), Dir("cwd") + "/App.Dpc");
}

TEST_F(ApplicationFileTest, EmptyPathEntryMeansCurrentDirectoryAndDirectoriesAreSkipped) {
  fs::create_directory(root_ / "bin1" / "APP.DPC");  // a directory of that name is no file
  Touch("cwd", "APP.DPC");
  EXPECT_EQ(FindApplicationFile("APP.DPC", Dir("bin2"), Dir("bin1") + "::" + Dir("bin2")), "");
  EXPECT_EQ(FindApplicationFile("APP.DPC", Dir("bin2"), Dir("bin1") + "::" + Dir("cwd")),
            Dir("cwd") + "/APP.DPC");
  EXPECT_EQ(FindApplicationFile("APP.DPC", Dir("cwd"), ""), Dir("cwd") + "/APP.DPC");
  EXPECT_EQ(FindApplicationFile("", Dir("cwd"), Dir("cwd")), "");
}

// An installed programmer run from anywhere finds the file it ships: after
// the current directory and PATH come the places of its other files, in
// their order; a place that does not exist is passed over.
TEST_F(ApplicationFileTest, ProgramPlacesAfterPathInTheirOrder) {
  const std::string path = Dir("bin1");
  const std::vector<std::string> places = {Dir("program") + "/", Dir("missing") + "/", Dir("config") + "/",
                                           Dir("share") + "/"};
  EXPECT_EQ(FindApplicationFile("APP.DPC", Dir("cwd"), path, places), "");
  Touch("share", "APP.DPC");
  EXPECT_EQ(FindApplicationFile("APP.DPC", Dir("cwd"), path, places), Dir("share") + "/APP.DPC");
  Touch("config", "app.dpc");
  EXPECT_EQ(FindApplicationFile("APP.DPC", Dir("cwd"), path, places), Dir("config") + "/app.dpc");
  Touch("program", "APP.DPC");
  EXPECT_EQ(FindApplicationFile("APP.DPC", Dir("cwd"), path, places), Dir("program") + "/APP.DPC");
  Touch("bin1", "APP.DPC");
  EXPECT_EQ(FindApplicationFile("APP.DPC", Dir("cwd"), path, places), Dir("bin1") + "/APP.DPC");
  Touch("cwd", "APP.DPC");
  EXPECT_EQ(FindApplicationFile("APP.DPC", Dir("cwd"), path, places), Dir("cwd") + "/APP.DPC");
}

}  // namespace
}  // namespace kvx
