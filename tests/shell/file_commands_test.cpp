// Read file, Write file, Delete file and the Setup screen on the in-memory
// terminal, with real files in a temporary directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "files/file_results.h"
#include "files/file_system.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "lock_holder.h"
#include "setup/setup.h"
#include "shell/file_commands.h"
#include "screen_script.h"
#include "temp_dir.h"
#include "test_image.h"
#include "text/message_file.h"
#include "transfer/transfer_state.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/scripted_backend.h"

namespace kvx {
namespace {

namespace key = ui::key;
using test::TempDir;

bool ScreenHas(const ui::CellGrid& g, const std::string& text) {
  for (int r = 0; r < ui::kScreenRows; ++r) {
    if (g.RowText(r).find(text) != std::string::npos) return true;
  }
  return false;
}

class FileCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { (void)OpenMessageLibrary(std::string(KVX_DATA_DIR) + "/SYS$MSG.DAT"); }
  void SetUp() override {
    ui::StartInterface(term_);
    test::LoadRichImage();
    TheCustomerData().SetDataModifiedFlag(true);
    ClearCurrentFileName();
    std::memcpy(&TheSetupRecord().bytes[SetupRecord::kProgrammerIdentity], "BENCH 000042", 12);
    SetSetupFilePath(dir_ / "KVXSETUP.DAT");
  }
  void TearDown() override {
    ui::StopInterface();
    ClearCustomerData();
    CustomerDataNotes().clear();
    ClearCurrentFileName();
    TheSetupRecord() = SetupRecord{};
  }
  // Screens seen whenever the script ran dry, and what was then typed.
  void Then(test::ScriptStep step) { steps_.push_back(std::move(step)); }
  void Run(void (*command)()) { test::RunScript(term_, steps_, seen_, command); }
  ui::ScriptedBackend term_;
  TempDir dir_;
  std::vector<test::ScriptStep> steps_;
  std::vector<ui::CellGrid> seen_;
};

TEST_F(FileCommands, WriteANewFileStampsTheIdentityAndClearsTheModifiedFlag) {
  (void)TheCustomerData().WriteParameterText(190, 0, 0, 0, "", 8);
  const std::string path = dir_ / "fleet";
  Then([&](auto& t) { t.Type(path); t.Key(key::kEnter); });
  Then([](auto& t) { t.Type("Fire brigade"); t.Key(key::kEnter); });
  Run(&WriteFileCommand);
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_TRUE(ScreenHas(seen_[0], "Enter destination file:"));
  EXPECT_TRUE(ScreenHas(seen_[1], "Description of data file:"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "fleet.DPC"));  // the default extension in upper case
  EXPECT_FALSE(DataModifiedFlag());
  EXPECT_EQ(CurrentFileName(), dir_ / "fleet.DPC");
  ASSERT_EQ(ReadCustomerDataFile(dir_ / "fleet.DPC"), ResultOk);
  EXPECT_EQ(TheCustomerData().ReadParameterText(205, 0, 0, 0, 12), "BENCH 000042");
  EXPECT_EQ(TheCustomerData().ReadParameterText(190, 0, 0, 0, 8), std::string("fleet") + std::string(3, '\0'));
}

TEST_F(FileCommands, AFailedWritePutsTheIdentityAndPackageNumberBack) {
  // Another program keeps the file locked: the write fails at the very end,
  // after 205 and 190 were stamped.
  CustomerDataImage& image = TheCustomerData();
  (void)image.WriteParameterText(190, 0, 0, 0, "", 8);
  (void)image.WriteParameterText(205, 0, 0, 0, "OLD IDENTITY", 12);
  image.SetDataModifiedFlag(true);
  test::WriteBytes(dir_ / "FLEET.DPC", {1, 2, 3});
  test::LockHolder holder(dir_ / "FLEET.DPC");
  ASSERT_TRUE(holder.locked());
  const std::string path = dir_ / "FLEET";
  Then([&](auto& t) { t.Type(path); t.Key(key::kEnter); });
  Then([](auto& t) { t.Type("Y"); });                           // overwrite
  Then([](auto& t) { t.Type("x"); t.Key(key::kEnter); });       // description
  Then([](auto& t) { t.Key(key::kEscape); });                   // the failure
  Then([](auto& t) { t.Key(key::kEscape); });                   // asked again: stop
  Run(&WriteFileCommand);
  holder.Release();
  ASSERT_GE(seen_.size(), 4u);
  EXPECT_TRUE(ScreenHas(seen_[3], "The file is in use by another program:"));
  EXPECT_TRUE(ScreenHas(seen_[3], "FLEET.DPC"));
  EXPECT_EQ(image.ReadParameterText(205, 0, 0, 0, 12), "OLD IDENTITY");
  EXPECT_EQ(image.ReadParameterText(190, 0, 0, 0, 8), std::string(8, '\0'));
  EXPECT_TRUE(DataModifiedFlag());
  EXPECT_EQ(test::ReadBytes(dir_ / "FLEET.DPC"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(test::DirectoryNames(dir_.path()), std::vector<std::string>{"FLEET.DPC"});
}

TEST_F(FileCommands, WriteFileLeavesFifosAndDirectoriesAlone) {
  // Refused at once by name: the replacement would put a plain file there.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink(dir_ / "fifo", dir_ / "PIPE.DPC");
  std::filesystem::create_directory(dir_ / "FLEET.DPC");
  for (const char* name : {"PIPE", "FLEET"}) {
    seen_.clear();
    steps_.clear();
    const std::string path = dir_ / name;
    Then([&](auto& t) { t.Type(path); t.Key(key::kEnter); });
    Then([](auto& t) { t.Key(key::kEscape); });  // the refusal
    Then([](auto& t) { t.Key(key::kEscape); });  // asked again: stop
    Run(&WriteFileCommand);
    ASSERT_GE(seen_.size(), 2u) << name;
    EXPECT_TRUE(ScreenHas(seen_[1], "This is not a regular file:")) << name;
    EXPECT_TRUE(ScreenHas(seen_[2], "Enter destination file:")) << name;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(dir_ / "fifo"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "FLEET.DPC"));
  EXPECT_TRUE(DataModifiedFlag());
}

TEST_F(FileCommands, OverwriteAsksAndOffersTheOldDescription) {
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "OLD.DPC", "Old description"), ResultOk);
  const std::string path = dir_ / "old.dpc";
  Then([&](auto& t) { t.Type(path); t.Key(key::kEnter); });
  Then([](auto& t) { t.Type("N"); });  // no: asked again
  Then([&](auto& t) { t.Type(path); t.Key(key::kEnter); });
  Then([](auto& t) { t.Type("Y"); });
  Then([](auto& t) { t.Key(key::kEnter); });  // the old description as it stands
  Run(&WriteFileCommand);
  ASSERT_GE(seen_.size(), 5u);
  EXPECT_TRUE(ScreenHas(seen_[1], "File exists, overwrite ?"));
  EXPECT_TRUE(ScreenHas(seen_[4], "Old description"));
  EXPECT_EQ(test::DirectoryNames(dir_.path()), std::vector<std::string>{"OLD.DPC"});
  std::string description;
  ASSERT_EQ(ReadFileDescription(dir_ / "OLD.DPC", description), ResultOk);
  EXPECT_EQ(description, "Old description");
  EXPECT_FALSE(DataModifiedFlag());
}

TEST_F(FileCommands, AMissingDirectoryIsCreatedWhenTheUserAgrees) {
  const std::string path = dir_ / "new/FLEET.DPC";
  Then([&](auto& t) { t.Type(path); t.Key(key::kEnter); });
  Then([](auto& t) { t.Key(key::kEscape); });  // the warning box
  Then([](auto& t) { t.Type("Y"); });
  Then([](auto& t) { t.Type("x"); t.Key(key::kEnter); });
  Run(&WriteFileCommand);
  ASSERT_GE(seen_.size(), 3u);
  EXPECT_TRUE(ScreenHas(seen_[1], "Directory does not exist."));
  EXPECT_TRUE(ScreenHas(seen_[2], "Do you want to create this directory?"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "new/FLEET.DPC"));
}

TEST_F(FileCommands, ReadTakesTheFileAndItsTableAndForgetsTheRadio) {
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "FLEET.DPC", "Fleet"), ResultOk);
  ClearCustomerData();
  SetDataFromRadio(true);
  SetFullEditAllowed(false);
  Then([&](auto& t) { t.Type(dir_ / "fleet"); t.Key(key::kEnter); });
  Run(&ReadFileCommand);
  EXPECT_TRUE(ScreenHas(seen_.at(0), "Enter source file:"));
  EXPECT_TRUE(DataLoadedFlag());
  EXPECT_FALSE(DataFromRadio());
  EXPECT_TRUE(FullEditAllowed());
  EXPECT_EQ(CustomerDataNotes(), "Fire brigade\nfleet of 12");
}

TEST_F(FileCommands, ReadOfASetupFileShowsTheWrongTypeAndAsksAgain) {
  TheCustomerData().SetDataModifiedFlag(false);
  TheSetupRecord().bytes[1] = 2;
  ASSERT_EQ(WriteSetupFile(), ResultOk);
  std::filesystem::copy_file(dir_ / "KVXSETUP.DAT", dir_ / "SETUP.DPC");
  Then([&](auto& t) { t.Type(dir_ / "SETUP.DPC"); t.Key(key::kEnter); });
  Then([](auto& t) { t.Key(key::kEscape); });  // the message
  Then([](auto& t) { t.Key(key::kEscape); });  // the entry again: give up
  Run(&ReadFileCommand);
  ASSERT_GE(seen_.size(), 3u);
  EXPECT_TRUE(ScreenHas(seen_[1], "wrong type"));
  EXPECT_TRUE(ScreenHas(seen_[2], "Enter source file:"));
  EXPECT_FALSE(DataLoadedFlag());
  EXPECT_GE(term_.beeps(), 1);
}

TEST_F(FileCommands, UnsavedChangesAreAskedAboutFirst) {
  Then([](auto& t) { t.Type("N"); });
  Run(&ReadFileCommand);
  ASSERT_EQ(seen_.size(), 1u);  // the question, then nothing more was asked
  EXPECT_TRUE(ScreenHas(seen_[0], "Unsaved changes will be lost"));
  EXPECT_TRUE(DataLoadedFlag());
}

TEST_F(FileCommands, TheF2ListPutsTheChosenFileIntoTheEntry) {
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "ALPHA.DPC", "First"), ResultOk);
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "BETA.DPC", "Second"), ResultOk);
  TheCustomerData().SetDataModifiedFlag(false);
  Then([&](auto& t) { t.Type(dir_.path() + "/"); t.Key(key::kF2); });
  Then([](auto& t) { t.Key(key::kDown); t.Key(key::kEnter); });
  Then([](auto& t) { t.Key(key::kEnter); });
  Run(&ReadFileCommand);
  ASSERT_GE(seen_.size(), 3u);
  EXPECT_TRUE(ScreenHas(seen_[1], "DIRECTORY:" + dir_.path()));
  EXPECT_TRUE(ScreenHas(seen_[1], "ALPHA.DPC"));
  EXPECT_TRUE(ScreenHas(seen_[1], "Second"));
  EXPECT_EQ(CurrentFileName(), dir_ / "BETA.DPC");
}

TEST_F(FileCommands, RefusedNamesShowTheirMessage) {
  Then([](auto& t) { t.Type("a,b"); t.Key(key::kEnter); });
  Then([](auto& t) { t.Key(key::kEscape); });
  Then([](auto& t) { t.Type("A:"); t.Key(key::kEnter); });
  Then([](auto& t) { t.Key(key::kEscape); });
  Then([](auto& t) { t.Key(key::kEscape); });
  Run(&WriteFileCommand);
  ASSERT_GE(seen_.size(), 4u);
  EXPECT_TRUE(ScreenHas(seen_[1], "not allowed: ,"));
  EXPECT_TRUE(ScreenHas(seen_[3], "must not name a drive"));
}

TEST_F(FileCommands, DeleteAsksWithTheNameAndDeletes) {
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "GONE.DPC", "x"), ResultOk);
  Then([&](auto& t) { t.Type(dir_ / "gone"); t.Key(key::kEnter); });
  Then([](auto& t) { t.Type("Y"); });
  Run(&DeleteFileCommand);
  EXPECT_TRUE(ScreenHas(seen_.at(1), "Delete file  " + dir_ / "GONE.DPC" + " ?"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "GONE.DPC"));
}

// Runs the test in another working directory and goes back afterwards.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(before_); }

 private:
  std::filesystem::path before_;
};

TEST_F(FileCommands, DeleteAddsTheTypedNameToThePrefilledDirectory) {
  InDirectory here(dir_.path());
  const std::string real = std::filesystem::current_path().string();
  std::filesystem::create_directory("sub");
  ASSERT_EQ(WriteCustomerDataFile("sub/B.DPC", "in sub"), ResultOk);
  ASSERT_EQ(WriteCustomerDataFile("B.DPC", "here"), ResultOk);
  SetCurrentFileName("sub/A.DPC");
  Then([](auto& t) { t.Type("B"); t.Key(key::kEnter); });
  Then([](auto& t) { t.Type("Y"); });
  Run(&DeleteFileCommand);
  ASSERT_GE(seen_.size(), 2u);
  EXPECT_TRUE(ScreenHas(seen_[0], "sub/")) << "the entry starts from the current file's directory";
  EXPECT_TRUE(ScreenHas(seen_[1], "Delete file  " + real + "/sub/B.DPC ?"));
  EXPECT_FALSE(std::filesystem::exists("sub/B.DPC"));
  EXPECT_TRUE(std::filesystem::exists("B.DPC"));
}

TEST_F(FileCommands, WriteQuestionsNameTheFullPath) {
  InDirectory here(dir_.path());
  const std::string real = std::filesystem::current_path().string();
  ASSERT_EQ(WriteCustomerDataFile("OLD.DPC", "Old"), ResultOk);
  Then([](auto& t) { t.Type("old"); t.Key(key::kEnter); });
  Then([](auto& t) { t.Type("N"); });
  Then([](auto& t) { t.Type("new/F"); t.Key(key::kEnter); });
  Then([](auto& t) { t.Key(key::kEscape); });  // the warning
  Then([](auto& t) { t.Type("N"); });
  Then([](auto& t) { t.Key(key::kEscape); });
  Run(&WriteFileCommand);
  ASSERT_GE(seen_.size(), 5u);
  EXPECT_TRUE(ScreenHas(seen_[1], real + "/OLD.DPC"));
  EXPECT_TRUE(ScreenHas(seen_[1], "File exists, overwrite ?"));
  EXPECT_TRUE(ScreenHas(seen_[4], real + "/new"));
  EXPECT_TRUE(ScreenHas(seen_[4], "Do you want to create this directory?"));
  EXPECT_FALSE(std::filesystem::exists("new"));
}

TEST_F(FileCommands, TheF2ListWithNothingTypedNamesTheCurrentDirectory) {
  InDirectory here(dir_.path());
  ASSERT_EQ(WriteCustomerDataFile("ALPHA.DPC", "First"), ResultOk);
  TheCustomerData().SetDataModifiedFlag(false);
  Then([](auto& t) { t.Key(key::kF2); });
  Then([](auto& t) { t.Keys({key::kEscape, key::kEscape}); });
  Run(&ReadFileCommand);
  ASSERT_GE(seen_.size(), 2u);
  EXPECT_TRUE(ScreenHas(seen_[1], "DIRECTORY:" + std::filesystem::current_path().string()));
  EXPECT_FALSE(ScreenHas(seen_[1], "DIRECTORY:."));
}

// Names on disk are UTF-8; the screen and the keyboard speak code page 437.
TEST_F(FileCommands, WriteCreatesTheNameInUtf8) {
  Then([&](auto& t) { t.Type(dir_.path() + "/T\x9AV"); t.Key(key::kEnter); });  // TÜV
  Then([](auto& t) { t.Type("x"); t.Key(key::kEnter); });
  Run(&WriteFileCommand);
  EXPECT_EQ(test::DirectoryNames(dir_.path()), std::vector<std::string>{"T\xC3\x9CV.DPC"});
  EXPECT_EQ(CurrentFileName(), dir_ / "T\xC3\x9CV.DPC");
}

TEST_F(FileCommands, ReadFindsAUtf8NameTypedOnTheScreen) {
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "T\xC3\x9CV.DPC", "umlaut"), ResultOk);
  ClearCustomerData();
  Then([&](auto& t) { t.Type(dir_.path() + "/T\x9AV"); t.Key(key::kEnter); });
  Run(&ReadFileCommand);
  EXPECT_TRUE(DataLoadedFlag());
  EXPECT_EQ(CurrentFileName(), dir_ / "T\xC3\x9CV.DPC");
}

TEST_F(FileCommands, TheF2ListShowsUtf8NamesAndKeepsTheRealName) {
  // Ü is in code page 437; Ł is not, and is shown as a replacement.
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "T\xC3\x9CV.DPC", "umlaut"), ResultOk);
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "T\xC5\x81V.DPC", "stroke"), ResultOk);
  // Eight characters, sixteen bytes: the 8.3 rules count characters.
  const std::string aou = "\xC3\x84\xC3\x96\xC3\x9C";  // ÄÖÜ
  ASSERT_EQ(WriteCustomerDataFile(dir_ / (aou + aou + "\xC3\x84\xC3\x96.DPC"), "eight"), ResultOk);
  ClearCustomerData();
  Then([&](auto& t) { t.Type(dir_.path() + "/"); t.Key(key::kF2); });
  Then([](auto& t) { t.Keys({key::kDown, key::kEnter}); });
  Then([](auto& t) { t.Key(key::kEnter); });
  Run(&ReadFileCommand);
  ASSERT_GE(seen_.size(), 3u);
  EXPECT_TRUE(ScreenHas(seen_[1], "T\x9AV.DPC") && ScreenHas(seen_[1], "umlaut"));
  EXPECT_TRUE(ScreenHas(seen_[1], "T?V.DPC") && ScreenHas(seen_[1], "stroke"));
  EXPECT_TRUE(ScreenHas(seen_[1], "\x8E\x99\x9A\x8E\x99\x9A\x8E\x99.DPC"));
  EXPECT_TRUE(ScreenHas(seen_[2], dir_.path() + "/T?V.DPC")) << "the entry shows the name";
  EXPECT_TRUE(DataLoadedFlag());
  EXPECT_EQ(CurrentFileName(), dir_ / "T\xC5\x81V.DPC");
}

TEST_F(FileCommands, SetupScreenStoresThePrinterAndWritesTheFile) {
  TheSetupRecord().bytes[SetupRecord::kPrinterPort] = 0;
  TheSetupRecord().bytes[0] = 0x5A;  // not interpreted: kept
  Then([](auto& t) {  // LPT1 -> LPT2, on to the serial port, leave
    t.Type(" ");
    t.Key(key::kTab);
    t.Key(key::kEscape);
  });
  Run(&SetupScreen);
  EXPECT_TRUE(ScreenHas(seen_.at(0), "Printer port"));
  EXPECT_TRUE(ScreenHas(seen_.at(0), "Serial port"));
  EXPECT_EQ(TheSetupRecord().bytes[SetupRecord::kPrinterPort], 1);
  EXPECT_EQ(PrinterDestination(), "LPT2");
  const auto file = test::ReadBytes(dir_ / "KVXSETUP.DAT");
  ASSERT_EQ(file.size(), 1212u);
  EXPECT_EQ(file[128 + 1], 1);
  EXPECT_EQ(file[128], 0x5A);
}

// The printer port chosen from the list with Enter and the screen left with
// Esc at once: the file and the next printout take what the screen shows.
TEST_F(FileCommands, SetupScreenLeftWithEscKeepsThePortChosen) {
  TheSetupRecord().bytes[SetupRecord::kPrinterPort] = 2;  // File
  SelectPrinterDestination();
  Then([](auto& t) { t.Keys({key::kEnter, key::kHome, key::kEnter}); });  // LPT1 from the list
  Then([](auto& t) { t.Key(key::kEscape); });
  Run(&SetupScreen);
  ASSERT_GE(seen_.size(), 2u);
  EXPECT_TRUE(ScreenHas(seen_.at(1), "LPT1"));
  EXPECT_EQ(TheSetupRecord().bytes[SetupRecord::kPrinterPort], 0);
  EXPECT_EQ(PrinterDestination(), "LPT1");
  EXPECT_EQ(test::ReadBytes(dir_ / "KVXSETUP.DAT").at(128 + 1), 0);
}

// The screen names the device behind each COM port and the line of the port
// map that chose it.
TEST_F(FileCommands, SetupScreenShowsTheDeviceBehindEachPort) {
  const PortMap saved = SerialPortMap();
  PortMap map;
  map.device = {"/dev/ttyUSB7", "/dev/kvx40-lead"};
  map.origin = {"KVXPORTS.CFG line 2", "default"};
  SetSerialPortMap(map);
  Then([](auto& t) { t.Key(key::kEscape); });
  Run(&SetupScreen);
  SetSerialPortMap(saved);
  ASSERT_FALSE(seen_.empty());
  EXPECT_TRUE(ScreenHas(seen_.at(0), "COM1 is /dev/ttyUSB7 (KVXPORTS.CFG line 2)"));
  EXPECT_TRUE(ScreenHas(seen_.at(0), "COM2 is /dev/kvx40-lead (default)"));
}

TEST_F(FileCommands, SetupScreenSwitchesTheSerialPort) {
  TheSetupRecord().bytes[SetupRecord::kSerialPort] = 0;
  TheSetupRecord().SetWord(SetupRecord::kBaudRate, 9600);
  Then([](auto& t) {  // to the serial port, COM1 -> COM2, leave
    t.Key(key::kTab);
    t.Type(" ");
    t.Key(key::kTab);
    t.Key(key::kEscape);
  });
  Then([](auto& t) { t.Key(key::kEscape); });  // why COM2 could not be opened, if it could not
  Run(&SetupScreen);
  EXPECT_EQ(TheSetupRecord().bytes[SetupRecord::kSerialPort], 1);
  EXPECT_EQ(RadioPortNumber(), 1);  // the new port was opened (or tried)
  EXPECT_EQ(test::ReadBytes(dir_ / "KVXSETUP.DAT").at(128 + 7), 1);
  CloseRadioPort();
}

TEST_F(FileCommands, SetupScreenKeepsTheSamePortOpen) {
  // COM1 is a pseudo-terminal reached through a link that is gone once the
  // port is open: reopening it could only fail.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string link = dir_ / "com1";
  ASSERT_EQ(::symlink(::ptsname(master), link.c_str()), 0);
  PortMap map;
  map.device[0] = link;
  SetSerialPortMap(map);
  TheSetupRecord().bytes[SetupRecord::kSerialPort] = 0;
  TheSetupRecord().SetWord(SetupRecord::kBaudRate, 9600);
  ASSERT_EQ(OpenRadioPort(0, 9600), 0);
  ::unlink(link.c_str());
  Then([](auto& t) {  // to the serial port, COM1 -> COM2 -> COM1, leave
    t.Key(key::kTab);
    t.Type(" ");
    t.Type(" ");
    t.Key(key::kTab);
    t.Key(key::kEscape);
  });
  Then([](auto& t) { t.Key(key::kEscape); });  // a failure message, if any
  Run(&SetupScreen);
  EXPECT_EQ(seen_.size(), 1u);  // no message after the form
  EXPECT_TRUE(RadioPortOpen());
  EXPECT_EQ(RadioPortNumber(), 0);
  CloseRadioPort();
  SetSerialPortMap(PortMap{});
  ::close(master);
}

}  // namespace
}  // namespace kvx
