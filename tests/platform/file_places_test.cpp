// The lookup of the programs' files over the places of both layouts, on
// real files in a temporary tree.
#include "platform/file_places.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;

TEST(FilePlaces, ConfigDirectoryFromTheEnvironment) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* user_config;
  };
  const Case cases[] = {
      {nullptr, "/home/tech", "/home/tech/.config/kvx40dp/"},
      {"/srv/conf/", "/home/tech", "/srv/conf/kvx40dp/"},
      {"", "/home/tech", "/home/tech/.config/kvx40dp/"},
      {"relative/conf", "/home/tech", "/home/tech/.config/kvx40dp/"},  // ignored, as XDG says
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    const FilePlaces p = FilePlacesFor("/usr/bin/", c.xdg, c.home);
    EXPECT_EQ(p.user_config, c.user_config) << (c.xdg ? c.xdg : "unset") << " " << (c.home ? c.home : "unset");
  }
}

TEST(FilePlaces, SharedDataOfThePrefixAndTheOrder) {
  const FilePlaces p = FilePlacesFor("/opt/kvx/bin", nullptr, "/home/tech");
  EXPECT_EQ(p.program, "/opt/kvx/bin/");
  EXPECT_EQ(p.shared, "/opt/kvx/share/kvx40dp/");
  EXPECT_EQ(p.system_config, "/etc/kvx40dp/");
  const auto order = p.InOrder();
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0].place, FilePlace::kProgram);
  EXPECT_EQ(order[1].place, FilePlace::kUserConfig);
  EXPECT_EQ(order[2].place, FilePlace::kSystemConfig);
  EXPECT_EQ(order[3].place, FilePlace::kShared);
  // Without a home there is no user place at all.
  EXPECT_EQ(FilePlacesFor("/usr/bin/", nullptr, nullptr).InOrder().size(), 3u);
}

class FileLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(dir_.path());
    for (const char* d : {"prefix/bin", "home", "etc/kvx40dp"}) fs::create_directories(root_ / d);
    places_ = FilePlacesFor((root_ / "prefix/bin").string(), nullptr, (root_ / "home").c_str(),
                            (root_ / "etc/kvx40dp").string());
  }
  void Put(const std::string& directory, const std::string& name) {
    fs::create_directories(directory);
    std::ofstream(fs::path(directory) / name) << name;
  }
  void Install() { fs::create_directories(places_.shared); }

  test::TempDir dir_;
  fs::path root_;
  FilePlaces places_;
};

// Each place wins over every later one.
TEST_F(FileLookup, FirstPlaceHoldingTheFileWins) {
  Install();
  struct Step {
    std::string directory;
    FilePlace place;
  };
  const Step steps[] = {{places_.shared, FilePlace::kShared},
                        {places_.system_config, FilePlace::kSystemConfig},
                        {places_.user_config, FilePlace::kUserConfig},
                        {places_.program, FilePlace::kProgram}};
  for (const Step& s : steps) {
    Put(s.directory, "KVXPORTS.CFG");
    const FoundFile found = FindFileIn(places_, "KVXPORTS.CFG");
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.place, s.place) << s.directory;
    EXPECT_EQ(found.path, s.directory + "KVXPORTS.CFG");
  }
}

TEST_F(FileLookup, DirectoryOfTheNameIsNotTheFile) {
  Install();
  fs::create_directories(places_.program + "SYS$MSG.DAT");
  Put(places_.shared, "SYS$MSG.DAT");
  EXPECT_EQ(FindFileIn(places_, "SYS$MSG.DAT").place, FilePlace::kShared);
}

// Portable: saved beside the program, found there or not. Installed: in
// the user's config directory, unless the file stands beside the program.
TEST_F(FileLookup, WhereAUsersFileIsSaved) {
  const std::string beside = places_.program + "KVXSETUP.DAT";
  const std::string own = places_.user_config + "KVXSETUP.DAT";
  EXPECT_EQ(SavedFilePathIn(places_, "KVXSETUP.DAT"), beside);
  FoundFile missing = FindFileIn(places_, "KVXSETUP.DAT");
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.path, beside);

  Install();
  Put(places_.shared, "KVXSETUP.DAT");
  EXPECT_EQ(SavedFilePathIn(places_, "KVXSETUP.DAT"), own);
  EXPECT_EQ(FindFileIn(places_, "KVXSETUP.DAT").place, FilePlace::kShared);
  missing = FindFileIn(places_, "NONE.DAT");
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.path, places_.user_config + "NONE.DAT");

  Put(places_.program, "KVXSETUP.DAT");
  EXPECT_EQ(SavedFilePathIn(places_, "KVXSETUP.DAT"), beside);

  // No home: beside the program, where the write fails with a reason.
  const FilePlaces homeless = FilePlacesFor(places_.program, nullptr, nullptr);
  EXPECT_EQ(SavedFilePathIn(homeless, "KVXPORTS.CFG"), places_.program + "KVXPORTS.CFG");
}

TEST_F(FileLookup, ParentDirectoriesAreMadePrivate) {
  const std::string path = (root_ / "home/.config/kvx40dp/KVXSETUP.DAT").string();
  ASSERT_TRUE(MakeParentDirectories(path));
  struct stat st{};
  ASSERT_EQ(::stat((root_ / "home/.config/kvx40dp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(MakeParentDirectories(path));  // again: already there
  // A file in the way is no directory.
  Put((root_ / "home").string(), "plain");
  EXPECT_FALSE(MakeParentDirectories((root_ / "home/plain/kvx40dp/KVXSETUP.DAT").string()));
}

}  // namespace
}  // namespace kvx
