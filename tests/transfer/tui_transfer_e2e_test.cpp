// The programmer itself in an 80 x 25 terminal under libvterm against a
// paced kvx40-radio: upload, the progress window, download without editing.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "golden_screen.h"
#include "pty_session.h"
#include "radio_serials.h"
#include "platform/sha256.h"
#include "servicelog/service_log.h"
#include "sim_radio.h"

namespace kvx::testing {
namespace {

using test::LoggedCommand;
using test::SimRadio;

// The programmer in `box` with COM1 on `device`, showing its Initial Menu.
std::unique_ptr<test::PtySession> StartProgrammer(test::ProgramSandbox& box, const std::string& device,
                                                  std::vector<std::string> args = {}) {
  EXPECT_FALSE(box.Install("kvx40dp").empty());
  box.WritePortMap(device);
  auto s = std::make_unique<test::PtySession>(test::SessionOptions::In(box, "kvx40dp", std::move(args)));
  EXPECT_TRUE(s->Started());
  EXPECT_TRUE(s->WaitForText("Initial Menu")) << s->ScreenText();
  s->Settle(50);
  return s;
}

// The service log the programmer in `box` keeps (HOME is the sandbox's).
std::string LogPath(const test::ProgramSandbox& box) { return box.home() + "/.local/share/kvx40dp/service.db"; }

std::vector<servicelog::Record> LogRecords(const test::ProgramSandbox& box) {
  std::vector<servicelog::Record> records;
  EXPECT_EQ(servicelog::ReadRecords(LogPath(box), {}, records), "");
  return records;
}

bool WaitForRecords(const test::ProgramSandbox& box, std::size_t count) {
  for (int tries = 0; tries < 500; ++tries) {
    if (LogRecords(box).size() >= count) return true;
    ::poll(nullptr, 0, 20);
  }
  return false;
}

// Radio Software Programming, Read version, and back to the menu.
void ReadVersion(test::PtySession& s) {
  s.Type("R");
  s.Press(test::Key::kEnter);  // Radio software programming
  ASSERT_TRUE(s.WaitForText("Radio Software Programming Menu")) << s.ScreenText();
  s.Settle(50);
  s.Type("R");
  s.Press(test::Key::kEnter);  // Read version
  ASSERT_TRUE(s.WaitForText("Current Version")) << s.ScreenText();
  s.Press(test::Key::kEscape);
  ASSERT_TRUE(s.WaitForTextGone("Current Version")) << s.ScreenText();
}

TEST(ProgrammerTransfers, RadioStatusShowsTheConnectedRadio) {
  SimRadio radio;
  const sim::RadioState state = sim::DefaultRadioState();
  ASSERT_TRUE(radio.Start(state, {})) << radio.Error();
  test::ProgramSandbox box(KVX_BIN_DIR);
  auto session = StartProgrammer(box, radio.Device());
  test::PtySession& s = *session;
  s.Alt('r');
  ASSERT_TRUE(s.WaitForText("RADIO STATUS")) << s.ScreenText();
  // The identity of the factory radio (sim::DefaultRadioState).
  test::ExpectScreen(s, "transfer/radio_status");
  s.Press(test::Key::kEscape);
  EXPECT_TRUE(s.WaitForTextGone("RADIO STATUS")) << s.ScreenText();
}

TEST(ProgrammerTransfers, UploadThenDownloadWithTheProgressWindow) {
  SimRadio radio;
  sim::RadioState state = sim::DefaultRadioState();
  CustomerDataImage image = MakeDefaultImage(state.hardware_code);
  image.WriteParameterValue(279, 0, 0, 0, 30, 2);  // 1521 bytes: the window stays up a while
  // Data that pass validation, so that the download goes ahead.
  for (std::uint16_t c = 0; c < 30; ++c) image.WriteParameterValue(0, 0, c, 0, c + 1u, 2);
  image.WriteParameterValue(111, 0, 0, 0, 1);
  state.customer_data = image.TransferStream();
  state = test::WithRadioBoardSerial(state, "RB000017");
  ASSERT_TRUE(radio.Start(state, {"--baud", "9600"})) << radio.Error();

  test::ProgramSandbox box(KVX_BIN_DIR);
  auto session = StartProgrammer(box, radio.Device());
  test::PtySession& s = *session;
  s.Press(test::Key::kEnter);  // Customer Data Programming
  ASSERT_TRUE(s.WaitForText("Customer Data Programming Menu")) << s.ScreenText();
  s.Settle(50);
  s.Press(test::Key::kEnter);  // Upload customer data from radio
  ASSERT_TRUE(s.WaitForText("Transceiver application KVX40STD not found")) << s.ScreenText();
  s.Press(test::Key::kEscape);
  ASSERT_TRUE(s.WaitForText("Do you want to continue this upload?")) << s.ScreenText();
  s.Type("y");
  ASSERT_TRUE(s.WaitForText("Uploading customer data from radio")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("100%")) << "the gauge's scale";
  ASSERT_TRUE(s.WaitForTextGone("Uploading customer data from radio", 20000)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Download customer data to radio")) << s.ScreenText();
  s.Settle(100);

  // Save the data, read them back, then download them.
  s.Type("W");
  s.Press(test::Key::kEnter);  // Write file
  ASSERT_TRUE(s.WaitForText("Enter destination file:")) << s.ScreenText();
  s.Type("SAVED");
  s.Press(test::Key::kEnter);
  ASSERT_TRUE(s.WaitForText("Description of data file:")) << s.ScreenText();
  s.Type("from the radio");
  s.Press(test::Key::kEnter);
  ASSERT_TRUE(s.WaitForTextGone("Description of data file:")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Customer Data Programming Menu")) << s.ScreenText();
  s.Settle(100);
  EXPECT_TRUE(std::filesystem::exists(box.work_dir() + "/SAVED.DPC"));
  s.Type("R");
  s.Press(test::Key::kEnter);  // Read file, offered with the file just written
  ASSERT_TRUE(s.WaitForText("Enter source file:")) << s.ScreenText();
  s.Press(test::Key::kEnter);
  ASSERT_TRUE(s.WaitForTextGone("Enter source file:")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Download customer data to radio")) << s.ScreenText();
  s.Settle(100);

  s.Type("D");
  s.Press(test::Key::kEnter);  // Download customer data to radio
  ASSERT_TRUE(s.WaitForText("Downloading customer data", 20000)) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("Do NOT switch off"));
  ASSERT_TRUE(s.WaitForTextGone("Downloading customer data", 20000)) << s.ScreenText();
  s.Settle(200);
  EXPECT_FALSE(s.ScreenContains("aborted")) << s.ScreenText();

  std::vector<LoggedCommand> frames;
  for (const LoggedCommand& c : radio.Commands())
    if (c.code == 0x9A) frames.push_back(c);
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames.back().param, 0);
  EXPECT_TRUE(frames.back().data.empty());

  // One record each in the service log; the file commands are none.
  ASSERT_TRUE(WaitForRecords(box, 2));
  const std::vector<servicelog::Record> records = LogRecords(box);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].operation, "download");
  EXPECT_EQ(records[1].operation, "upload");
  for (const servicelog::Record& r : records) {
    SCOPED_TRACE(r.operation);
    EXPECT_EQ(r.program, "kvx40dp");
    EXPECT_EQ(r.lead, radio.Device());
    EXPECT_EQ(r.serials, "RB000017");
    EXPECT_EQ(r.hardware_code, state.hardware_code);
    EXPECT_EQ(r.result_code, 0);
    EXPECT_EQ(r.sha256.size(), 64u);
    EXPECT_GT(r.duration_seconds, 0.5) << "1521 bytes at 9600 baud";
  }
  EXPECT_EQ(records[1].software_part, "KVX40-0412B");
}

TEST(ProgrammerTransfers, FlashSoftwareAndReadTheVersion) {
  SimRadio radio;
  ASSERT_TRUE(radio.Start(sim::DefaultRadioState(), {"--baud", "19200", "--erase-ms", "300"})) << radio.Error();
  test::ProgramSandbox box(KVX_BIN_DIR);
  std::vector<std::uint8_t> image(3000);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
  std::ofstream(box.work_dir() + "/SW.DPS", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));

  auto session = StartProgrammer(box, radio.Device());
  test::PtySession& s = *session;
  s.Type("R");
  s.Press(test::Key::kEnter);  // Radio software programming
  ASSERT_TRUE(s.WaitForText("Radio Software Programming Menu")) << s.ScreenText();
  s.Settle(50);
  s.Type("D");
  s.Press(test::Key::kEnter);  // Download radio software
  ASSERT_TRUE(s.WaitForText("Enter source file:")) << s.ScreenText();
  s.Type("SW.DPS");
  s.Press(test::Key::kEnter);
  ASSERT_TRUE(s.WaitForText("FLASH erasure in progress...")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Downloading radio software", 20000)) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("SW.DPS")) << "the window names the file";
  ASSERT_TRUE(s.WaitForTextGone("Downloading radio software", 20000)) << s.ScreenText();
  s.Settle(100);
  EXPECT_FALSE(s.ScreenContains("aborted")) << s.ScreenText();

  s.Type("R");
  s.Press(test::Key::kEnter);  // Read version
  ASSERT_TRUE(s.WaitForText("Current Version")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("KVX40-0412B"));
  s.Press(test::Key::kEscape);
  // The record is written once the version's box has closed.
  ASSERT_TRUE(WaitForRecords(box, 2)) << LogRecords(box).size();

  sim::RadioState after = radio.Stop();
  ASSERT_GE(after.software.size(), image.size());
  EXPECT_TRUE(std::equal(image.begin(), image.end(), after.software.begin()));

  const std::vector<servicelog::Record> records = LogRecords(box);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].operation, "version");
  EXPECT_EQ(records[1].operation, "software-download");
  EXPECT_EQ(records[1].file_name, box.work_dir() + "/SW.DPS");
  EXPECT_EQ(records[1].sha256, Sha256Hex(image)) << "of the file sent";
  EXPECT_EQ(records[1].software_part, "KVX40-0412B") << "read after the download";
  EXPECT_EQ(records[1].result_code, 0);
}

TEST(ProgrammerTransfers, NoLogOnTheCommandLineRecordsNothing) {
  SimRadio radio;
  ASSERT_TRUE(radio.Start(sim::DefaultRadioState(), {})) << radio.Error();
  test::ProgramSandbox box(KVX_BIN_DIR);
  auto session = StartProgrammer(box, radio.Device(), {"--no-log"});
  ReadVersion(*session);
  session->Settle(500);  // where a record would have been written by now
  EXPECT_FALSE(std::filesystem::exists(LogPath(box)));
}

TEST(ProgrammerTransfers, ALogThatCannotBeWrittenIsSaidOnceInABox) {
  SimRadio radio;
  ASSERT_TRUE(radio.Start(test::WithRadioBoardSerial(sim::DefaultRadioState(), "RB000017"), {})) << radio.Error();
  test::ProgramSandbox box(KVX_BIN_DIR);
  std::filesystem::create_directories(LogPath(box));  // no database can be opened there
  auto session = StartProgrammer(box, radio.Device());
  test::PtySession& s = *session;
  ReadVersion(s);
  ASSERT_TRUE(s.WaitForText("The service log")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("the operation goes on")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Press Esc to continue")) << s.ScreenText();
  s.Press(test::Key::kEscape);
  ASSERT_TRUE(s.WaitForTextGone("The service log")) << s.ScreenText();
  s.Settle(100);
  // Once a run: the next operation says nothing.
  s.Type("R");
  s.Press(test::Key::kEnter);  // Read version again
  ASSERT_TRUE(s.WaitForText("Current Version")) << s.ScreenText();
  s.Press(test::Key::kEscape);
  ASSERT_TRUE(s.WaitForTextGone("Current Version")) << s.ScreenText();
  s.Settle(300);
  EXPECT_FALSE(s.ScreenContains("The service log")) << s.ScreenText();
}

// A signal while a download is under way: the download is finished, and
// the programmer then ends saying what the radio now holds.
TEST(ProgrammerTransfers, ASignalMidDownloadEndsAfterItSayingWhatTheRadioHolds) {
  struct Case {
    const char* what;
    const char* menu_key;    // on the Initial Menu
    const char* prepare;     // "" or a file to read first ("R" on the menu)
    const char* source;      // typed after "D" when asked, "" = none asked
    const char* downloading; // the progress window
    int signal_number;
    std::vector<std::string> told;
  };
  const std::vector<Case> cases = {
      {"customer data", "C", "IN", "", "Downloading customer data", SIGTERM,
       {"kvx40dp: ended by SIGTERM: the customer data download was complete: the radio holds the programmer's "
        "data (read from ", "IN.DPC)"}},
      {"radio software", "R", "", "SW.DPS", "Downloading radio software", SIGHUP,
       {"kvx40dp: ended by SIGHUP: the radio software download was complete: the radio holds the software of ",
        "SW.DPS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimRadio radio;
    sim::RadioState state = sim::DefaultRadioState();
    ASSERT_TRUE(radio.Start(state, {"--baud", "9600", "--erase-ms", "100"})) << radio.Error();
    test::ProgramSandbox box(KVX_BIN_DIR);
    CustomerDataImage& image = TheCustomerData();
    image = MakeDefaultImage(state.hardware_code);
    // About 3 kB each: the downloads last some seconds at 9600 baud, so the
    // signal comes well before their end.
    image.WriteParameterValue(279, 0, 0, 0, 90, 2);
    for (std::uint16_t ch = 0; ch < 90; ++ch) image.WriteParameterValue(0, 0, ch, 0, ch + 1u, 2);
    image.WriteParameterValue(111, 0, 0, 0, 1);
    ASSERT_EQ(WriteCustomerDataFile(box.work_dir() + "/IN.DPC", "signal test"), ResultOk);
    const std::vector<std::uint8_t> software(3000, 0x5A);
    std::ofstream(box.work_dir() + "/SW.DPS", std::ios::binary)
        .write(reinterpret_cast<const char*>(software.data()), static_cast<std::streamsize>(software.size()));

    auto session = StartProgrammer(box, radio.Device());
    test::PtySession& s = *session;
    s.Type(c.menu_key);
    s.Press(test::Key::kEnter);
    ASSERT_TRUE(s.WaitForText("Programming Menu")) << s.ScreenText();
    s.Settle(50);
    if (*c.prepare) {
      s.Type("R");
      s.Press(test::Key::kEnter);  // Read file
      ASSERT_TRUE(s.WaitForText("Enter source file:")) << s.ScreenText();
      s.Type(c.prepare);
      s.Press(test::Key::kEnter);
      ASSERT_TRUE(s.WaitForTextGone("Enter source file:")) << s.ScreenText();
      s.Settle(100);
    }
    s.Type("D");
    s.Press(test::Key::kEnter);  // Download
    if (*c.source) {
      ASSERT_TRUE(s.WaitForText("Enter source file:")) << s.ScreenText();
      s.Type(c.source);
      s.Press(test::Key::kEnter);
    }
    ASSERT_TRUE(s.WaitForText(c.downloading, 20000)) << s.ScreenText();
    const auto signalled = std::chrono::steady_clock::now();
    ::kill(s.Pid(), c.signal_number);
    EXPECT_EQ(s.WaitForExit(30000), 1);
    EXPECT_GT(std::chrono::steady_clock::now() - signalled, std::chrono::milliseconds(500))
        << "the signal came after the download, not in it";
    for (const std::string& text : c.told) {
      EXPECT_NE(s.Output().find(text), std::string::npos)
          << text << "\n" << s.Output().substr(s.Output().size() > 600 ? s.Output().size() - 600 : 0);
    }
    std::vector<LoggedCommand> frames;
    for (const LoggedCommand& f : radio.Commands())
      if (f.code == 0x9A || f.code == 0x9C) frames.push_back(f);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames.back().param, 0);
    EXPECT_TRUE(frames.back().data.empty()) << "the download was finished with its end frame";
  }
}

}  // namespace
}  // namespace kvx::testing
