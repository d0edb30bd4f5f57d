// Typed file names, file states, the file list and safe replacement.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utime.h>

#include <chrono>
#include <ctime>

#include "files/file_names.h"
#include "files/file_results.h"
#include "files/file_system.h"
#include "lock_holder.h"
#include "temp_dir.h"

namespace kvx {
namespace {

using test::TempDir;

// 3 March 2004, 12:05 local time.
std::tm MarchThird2004AtNoonFive() {
  std::tm t{};
  t.tm_year = 104;
  t.tm_mon = 2;
  t.tm_mday = 3;
  t.tm_hour = 12;
  t.tm_min = 5;
  t.tm_isdst = -1;
  return t;
}

TEST(CheckFileName, Table) {
  struct Case {
    const char* text;
    Result result;
    const char* directory;
    const char* name;
    const char* extension;
    char bad = 0;
  };
  const Case cases[] = {
      {"FLEET", ResultOk, "", "FLEET", ""},
      {"fleet.dpc", ResultOk, "", "fleet", ".dpc"},
      {"data\\FLEET.DPC", ResultOk, "data\\", "FLEET", ".DPC"},
      {"/srv/radios/A1.DPC", ResultOk, "/srv/radios/", "A1", ".DPC"},
      {"12345678.DPC", ResultOk, "", "12345678", ".DPC"},
      {"123456789.DPC", ErrFileNameTooLong, "", "123456789", ".DPC"},
      {"A.DPCX", ErrExtensionTooLong, "", "A", ".DPCX"},
      {"A.B.C", ResultOk, "", "A", ".B.C"},
      {"A.B.CD", ErrExtensionTooLong, "", "A", ".B.CD"},
      {"A:", ErrBadDrivePart, "", "", ""},
      {"A:\\X.DPC", ErrBadDrivePart, "", "", ""},
      {"ab,c", ErrInvalidCharacter, "", "", "", ','},
      {"a*", ErrInvalidCharacter, "", "", "", '*'},
      {"a?", ErrInvalidCharacter, "", "", "", '?'},
      {"\"a", ErrInvalidCharacter, "", "", "", '"'},
      {"a\tb", ErrInvalidCharacter, "", "", "", '\t'},
      {"a\x7f", ErrInvalidCharacter, "", "", "", '\x7f'},
      {"", ResultFileNameEmpty, "", "", ""},
      {"dir/", ResultOk, "dir/", "", ""},  // empty name: the caller asks again
  };
  for (const Case& c : cases) {
    FileNameParts parts;
    EXPECT_EQ(CheckFileName(c.text, parts), c.result) << c.text;
    if (c.result == ResultOk || c.result == ErrFileNameTooLong || c.result == ErrExtensionTooLong) {
      EXPECT_EQ(parts.directory, c.directory) << c.text;
      EXPECT_EQ(parts.name, c.name) << c.text;
      EXPECT_EQ(parts.extension, c.extension) << c.text;
    }
    EXPECT_EQ(parts.bad_character, c.bad) << c.text;
  }
}

TEST(CheckFileName, DirectoryPartOver52IsRefused) {
  FileNameParts parts;
  EXPECT_EQ(CheckFileName(std::string(51, 'd') + "/X.DPC", parts), ResultOk);
  EXPECT_EQ(CheckFileName(std::string(52, 'd') + "/X.DPC", parts), ErrDirectoryTooLong);
}

TEST(CheckFileName, AnExistingDirectoryBecomesTheDirectory) {
  TempDir dir;
  ::mkdir((dir / "FLEET").c_str(), 0755);
  FileNameParts parts;
  ASSERT_EQ(CheckFileName(dir.path() + "/FLEET", parts), ResultOk);
  EXPECT_EQ(parts.directory, dir.path() + "/FLEET/");
  EXPECT_TRUE(parts.name.empty());
  ASSERT_EQ(CheckFileName(dir.path() + "/FLEET.DPC", parts), ResultOk);  // a file name beside it
  EXPECT_EQ(parts.name, "FLEET");
}

TEST(CheckFileName, PathGetsTheDefaultExtensionAndSlashes) {
  FileNameParts parts;
  ASSERT_EQ(CheckFileName("data\\sub\\fleet", parts), ResultOk);
  EXPECT_EQ(PathFromParts(parts, ".DPC"), "data/sub/fleet.DPC");
  ASSERT_EQ(CheckFileName("fleet.dpc", parts), ResultOk);
  EXPECT_EQ(PathFromParts(parts, ".DPC"), "fleet.dpc");
}

TEST(FileState, ExistingNamesAreFoundWithoutRegardToCase) {
  TempDir dir;
  test::WriteBytes(dir / "FLEET.DPC", {1});
  EXPECT_EQ(QueryFileState(dir / "fleet.dpc"), ResultFileExists);
  EXPECT_EQ(FindExistingFileNoCase(dir / "Fleet.Dpc"), dir / "FLEET.DPC");
  EXPECT_EQ(QueryFileState(dir / "other.dpc"), ErrFileNotFound);
  EXPECT_EQ(DeleteFile(dir / "fleet.DPC"), ResultOk);
  EXPECT_EQ(DeleteFile(dir / "fleet.DPC"), ErrFileNotFound);
}

TEST(FileState, AFileTheUserMayNotWriteIsReadOnly) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  test::WriteBytes(dir / "RO.DPC", {1});
  ::chmod((dir / "RO.DPC").c_str(), 0444);
  const int status = test::RunUnprivileged([&] {
    if (QueryFileState(dir / "ro.dpc") != ErrFileAccessDenied) return 1;
    if (DeleteFile(dir / "RO.DPC") != ErrFileAccessDenied) return 2;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "RO.DPC"));
}

TEST(MakeDirectory, CreatesParentsAndReportsFailure) {
  TempDir dir;
  EXPECT_EQ(MakeDirectory(dir / "a/b/c"), ResultOk);
  EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
  test::WriteBytes(dir / "file", {1});
  EXPECT_EQ(MakeDirectory(dir / "file/sub"), ErrDirectoryNotCreated);
}

TEST(FileList, LineOfAFileDatedThirdMarch2004AtFiveAfterNoon) {
  std::tm t = MarchThird2004AtNoonFive();
  const std::string line = FormatListLine("FLEET.DPC", t, "Fleet of the fire brigade");
  EXPECT_EQ(line, "FLEET.DPC     03-03-04   0:05p  Fleet of the fire brigade" + std::string(19, ' '));
  t.tm_hour = 0;
  EXPECT_EQ(FormatListLine("A.DPC", t, "").substr(24, 6), " 0:05a");
  t.tm_hour = 23;
  t.tm_min = 59;
  EXPECT_EQ(FormatListLine("A.DPC", t, "").substr(24, 6), "11:59p");
}

TEST(FileList, ListsOurFilesOnlySortedWithDateAndDescription) {
  TempDir dir;
  const std::string header = "KVX43C" + std::string("Alpha") + std::string(39, ' ') + "0V4.04  ";
  test::WriteBytes(dir / "B.DPC", std::vector<std::uint8_t>(header.begin(), header.end()));
  std::string other = header;
  other[5] = 'Q';
  test::WriteBytes(dir / "A.dpc", std::vector<std::uint8_t>(other.begin(), other.end()));
  test::WriteBytes(dir / "C.DPC", {'K', 'V'});                 // too short to be ours
  test::WriteBytes(dir / "LONGNAME123.DPC", std::vector<std::uint8_t>(header.begin(), header.end()));
  test::WriteBytes(dir / "D.TXT", std::vector<std::uint8_t>(header.begin(), header.end()));
  std::tm t = MarchThird2004AtNoonFive();
  const utimbuf times{std::mktime(&t), std::mktime(&t)};
  ::utime((dir / "B.DPC").c_str(), &times);

  std::vector<DataFileListEntry> list;
  ASSERT_EQ(ListDataFiles(dir.path(), "*.dpc", list), ResultOk);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].file_name, "B.DPC");
  EXPECT_EQ(list[0].line.substr(0, 36), "B.DPC         03-03-04   0:05p  Alph");

  test::WriteBytes(dir / "SOFT.DPS", {1, 2, 3});  // radio software: no header needed
  ASSERT_EQ(ListDataFiles(dir.path(), "*.DPS", list), ResultOk);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].line.substr(32), std::string(44, ' '));

  EXPECT_EQ(ListDataFiles(dir.path(), "*.XYZ", list), ErrFileNotFound);
}

class Replace : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::vector<std::uint8_t>(1000, 0xAA);
    test::WriteBytes(dir_ / "OLD.DPC", old_);
  }
  TempDir dir_;
  std::vector<std::uint8_t> old_;
};

TEST_F(Replace, ReplacesAndLeavesNoTemporaryFile) {
  const std::vector<std::uint8_t> fresh(5000, 0x55);
  ASSERT_EQ(ReplaceFileContents(dir_ / "OLD.DPC", fresh), ResultOk);
  EXPECT_EQ(test::ReadBytes(dir_ / "OLD.DPC"), fresh);
  EXPECT_EQ(test::DirectoryNames(dir_.path()), std::vector<std::string>{"OLD.DPC"});
}

TEST_F(Replace, AFullDiskLeavesTheOldFileIntact) {
  const std::vector<std::uint8_t> fresh(200000, 0x55);
  const int status = test::RunWithFileSizeLimit(65536, [&] {
    return ReplaceFileContents(dir_ / "OLD.DPC", fresh) == ErrFileWriteError ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::ReadBytes(dir_ / "OLD.DPC"), old_);
  EXPECT_EQ(test::DirectoryNames(dir_.path()), std::vector<std::string>{"OLD.DPC"});
}

TEST_F(Replace, AReadOnlyDirectoryLeavesTheOldFileIntact) {
  ::chmod(dir_.path().c_str(), 0555);
  const std::vector<std::uint8_t> fresh(10, 0x55);
  const int status = test::RunUnprivileged([&] {
    return ReplaceFileContents(dir_ / "OLD.DPC", fresh) == ErrFileCannotBeCreated ? 0 : 1;
  });
  ::chmod(dir_.path().c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::ReadBytes(dir_ / "OLD.DPC"), old_);
}

TEST_F(Replace, AFileTheUserMayNotWriteIsNotReplaced) {
  // The directory takes new files; only the file itself is read-only.
  ::chmod(dir_.path().c_str(), 0777);
  ::chmod((dir_ / "OLD.DPC").c_str(), 0444);
  const std::vector<std::uint8_t> fresh(10, 0x55);
  const int status = test::RunUnprivileged([&] {
    return ReplaceFileContents(dir_ / "OLD.DPC", fresh) == ErrFileCannotBeCreated ? 0 : 1;
  });
  ::chmod(dir_.path().c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::ReadBytes(dir_ / "OLD.DPC"), old_);
  EXPECT_EQ(test::DirectoryNames(dir_.path()), std::vector<std::string>{"OLD.DPC"});
}

TEST_F(Replace, ASymbolicLinkKeepsPointingAtTheReplacedFile) {
  // A setup file or data file kept elsewhere and linked in: the file that
  // the link names gets the new contents, the link stays.
  std::filesystem::create_directory(dir_ / "real");
  std::filesystem::rename(dir_ / "OLD.DPC", dir_ / "real/OLD.DPC");
  std::filesystem::create_symlink("real/OLD.DPC", dir_ / "LINK.DPC");
  const std::vector<std::uint8_t> fresh(10, 0x55);
  ASSERT_EQ(ReplaceFileContents(dir_ / "LINK.DPC", fresh), ResultOk);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "LINK.DPC"));
  EXPECT_EQ(test::ReadBytes(dir_ / "real/OLD.DPC"), fresh);
  EXPECT_EQ(test::DirectoryNames(dir_ / "real"), std::vector<std::string>{"OLD.DPC"});
}

TEST_F(Replace, AFailedCheckKeepsTheOldFile) {
  const std::vector<std::uint8_t> fresh(10, 0x55);
  EXPECT_EQ(ReplaceFileContents(dir_ / "OLD.DPC", fresh,
                                [](const std::string&, const void*) { return false; }),
            ErrFileWriteError);
  EXPECT_EQ(test::ReadBytes(dir_ / "OLD.DPC"), old_);
  EXPECT_EQ(test::DirectoryNames(dir_.path()), std::vector<std::string>{"OLD.DPC"});
}

TEST_F(Replace, KeepsThePermissionsOfTheOldFile) {
  ::chmod((dir_ / "OLD.DPC").c_str(), 0640);
  ASSERT_EQ(ReplaceFileContents(dir_ / "OLD.DPC", std::vector<std::uint8_t>{1}), ResultOk);
  struct stat st {};
  ::stat((dir_ / "OLD.DPC").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Things that are not regular files, made where a test can afford to lose
// them. A character device node like /dev/null needs root (and a file
// system that allows nodes); false when it cannot be made.
struct SpecialKind {
  const char* what;
  bool (*make)(const std::string& path);
  mode_t type;
};
constexpr SpecialKind kSpecialKinds[] = {
    {"FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, S_IFIFO},
    {"device", [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; },
     S_IFCHR},
    {"directory", [](const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; }, S_IFDIR},
};

mode_t TypeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST_F(Replace, DevicesFifosAndDirectoriesAreLeftAlone) {
  // Named directly and through a link: the rename would put a plain file in
  // their place. Nothing is made beside them either (as root, in /dev).
  std::filesystem::create_directory(dir_ / "real");
  const std::vector<std::uint8_t> fresh(10, 0x55);
  for (const SpecialKind& kind : kSpecialKinds) {
    const std::string special = dir_ / (std::string("real/") + kind.what);
    if (!kind.make(special)) {
      std::printf("(no %s can be made here: not tried)\n", kind.what);
      continue;
    }
    const std::string link = dir_ / (std::string(kind.what) + ".DPC");
    std::filesystem::create_symlink(special, link);
    for (const std::string& target : {special, link}) {
      EXPECT_EQ(ReplaceFileContents(target, fresh), ErrNotARegularFile) << target;
      EXPECT_EQ(QueryFileState(target), ErrNotARegularFile) << target;
      FileLock lock;
      EXPECT_EQ(LockFileForUpdate(target, 0, lock), ErrNotARegularFile) << target;
    }
    EXPECT_EQ(TypeOf(special), kind.type) << kind.what;
    EXPECT_EQ(TypeOf(link), static_cast<mode_t>(S_IFLNK)) << kind.what;
  }
  EXPECT_EQ(test::ReadBytes(dir_ / "OLD.DPC"), old_);
  std::vector<std::string> real = test::DirectoryNames(dir_ / "real");
  for (const std::string& name : real) EXPECT_EQ(name.find(".lock"), std::string::npos) << name;
  EXPECT_LE(real.size(), std::size(kSpecialKinds));
}

// The lock: held by another program, by this one, and over the rename.
// Real time: the wait for a lock is a poll() on inotify that the holder's
// release wakes, and a wait with a deadline on the monotonic clock.
using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST_F(Replace, AWriterWaitsForAnotherProgramsLockThenReplaces) {
  test::LockHolder holder(dir_ / "OLD.DPC", 300);
  ASSERT_TRUE(holder.locked());
  const auto start = Clock::now();
  const std::vector<std::uint8_t> fresh(10, 0x55);
  ASSERT_EQ(ReplaceFileContents(dir_ / "OLD.DPC", fresh), ResultOk);
  EXPECT_GE(MillisecondsSince(start), 250);
  EXPECT_LT(MillisecondsSince(start), 2000);  // woken by the release, not by a slow poll
  holder.Release();
  EXPECT_EQ(test::ReadBytes(dir_ / "OLD.DPC"), fresh);
  EXPECT_EQ(test::DirectoryNames(dir_.path()), std::vector<std::string>{"OLD.DPC"});
}

TEST_F(Replace, ALockKeptBeyondTheWaitIsInUse) {
  test::LockHolder holder(dir_ / "old.dpc");  // the same file, named in another case
  ASSERT_TRUE(holder.locked());
  FileLock lock;
  auto start = Clock::now();
  EXPECT_EQ(LockFileForUpdate(dir_ / "OLD.DPC", 0, lock), ErrFileInUse);
  EXPECT_LT(MillisecondsSince(start), 100);
  start = Clock::now();
  EXPECT_EQ(LockFileForUpdate(dir_ / "OLD.DPC", 400, lock), ErrFileInUse);
  EXPECT_GE(MillisecondsSince(start), 350);
  EXPECT_LT(MillisecondsSince(start), 1500);
  holder.Release();
  EXPECT_EQ(LockFileForUpdate(dir_ / "OLD.DPC", 0, lock), ResultOk);
}

TEST_F(Replace, TheLockOutlivesTheRenameAndIsRemovedAfterwards) {
  FileLock lock;
  ASSERT_EQ(LockFileForUpdate(dir_ / "OLD.DPC", 0, lock), ResultOk);
  // The replacement under this program's own lock does not wait for itself,
  // however the name is spelt.
  const std::vector<std::uint8_t> fresh(10, 0x55);
  ASSERT_EQ(ReplaceFileContents(dir_ / "OLD.DPC", fresh), ResultOk);
  ASSERT_EQ(ReplaceFileContents(dir_.path() + "/./OLD.DPC", fresh), ResultOk);
  // Any other open of the companion still finds it locked.
  const int other = ::open((dir_ / ".OLD.DPC.lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
  lock.Release();
  EXPECT_EQ(test::DirectoryNames(dir_.path()), std::vector<std::string>{"OLD.DPC"});
}

TEST_F(Replace, ALinkedFileIsLockedBesideTheFileItNames) {
  std::filesystem::create_directory(dir_ / "real");
  std::filesystem::rename(dir_ / "OLD.DPC", dir_ / "real/OLD.DPC");
  std::filesystem::create_symlink("real/OLD.DPC", dir_ / "LINK.DPC");
  test::LockHolder holder(dir_ / "real/OLD.DPC");
  ASSERT_TRUE(holder.locked());
  FileLock lock;
  EXPECT_EQ(LockFileForUpdate(dir_ / "LINK.DPC", 0, lock), ErrFileInUse);
}

}  // namespace
}  // namespace kvx
