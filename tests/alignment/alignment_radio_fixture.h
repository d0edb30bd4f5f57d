// The alignment against kvx40-radio on a pseudo-terminal (10 ms ticks), its
// screens on the in-memory terminal: the fixture of the alignment's radio
// tests. Each test owns a radio in a directory of its own.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <thread>

#include "alignment/adjust.h"
#include "alignment/alignment.h"
#include "alignment/page_set.h"
#include "alignment/procedures.h"
#include "alignment/readout.h"
#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "files/customer_data_file.h"
#include "files/file_system.h"
#include "link/radio_commands.h"
#include "link/radio_protocol.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/clock.h"
#include "setup/setup.h"
#include "sim_radio.h"
#include "text/message_file.h"
#include "transfer/transfer_user.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "screen_script.h"
#include "ui/scripted_backend.h"

namespace kvx {

namespace fs = std::filesystem;
namespace key = ui::key;
using test::LoggedCommand;
using test::SimRadio;

inline std::uint32_t TenMillisecondTicks() { return static_cast<std::uint32_t>(MonotonicMilliseconds() / 10); }

// The readout limiter's clock, moved on by the test alone.
inline std::uint32_t g_readout_ms = 0;
inline std::uint32_t DrivenReadoutMs() { return g_readout_ms; }

class QuietUser : public TransferUser {
 public:
  bool Confirm(TransferQuestion, std::string_view) override { return false; }
  void ShowMessage(MessageNumber m, std::string_view) override { messages.push_back(m); }
  void ShowProgress(TransferKind kind, int percent) override { progress.push_back({kind, percent}); }
  void ShowErasureNotice(bool) override {}
  void ShowSoftwareVersion(std::string_view) override {}
  void Beep() override {}
  std::vector<MessageNumber> messages;
  std::vector<std::pair<TransferKind, int>> progress;
};

constexpr std::uint8_t kRadioTcxo = 100;

// What every radio test of the alignment shares: the 10 ms ticks, the
// screens, a radio of its own and what it received. Each fixture's SetUp
// picks the pieces it needs.
class AlignmentRadioBase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { (void)OpenMessageLibrary(KVX_DATA_DIR "/SYS$MSG.DAT"); }
  void TearDown() override {
    CloseRadioPort();
    ui::StopInterface();
    ui::SetFieldHandlerWrapper(nullptr);
    ui::SetFieldTypeHandler(ui::FieldType::Text, nullptr);
    ui::SetFieldTypeHandler(ui::FieldType::Toggle, nullptr);
    SetTransferUser(nullptr);
    SetTickSource(nullptr);
    SetLinkTickMilliseconds(0);
    SetReadoutTimeSource(nullptr);
    ClearCustomerData(true);
  }

  // While no key comes, each wait for input passes `step_ms` on the
  // readout's clock instead of in real time; after `total_ms`, Escape.
  void DriveReadoutClock(std::uint32_t total_ms, std::uint32_t step_ms = 5) {
    g_readout_ms = 0;
    SetReadoutTimeSource(DrivenReadoutMs);
    term_.OnEmpty([total_ms, step_ms](ui::ScriptedBackend& t) {
      if (g_readout_ms >= total_ms) return t.Key(key::kEscape);
      g_readout_ms += step_ms;
      t.Pause();
    });
  }

  static void StartTicks() {
    SetTickSource(TenMillisecondTicks);
    SetLinkTickMilliseconds(10);
  }
  // The shipped `files` copied into the test's directory, its setup file read.
  void UseOwnSetupFile(std::initializer_list<const char*> files = {"KVXSETUP.DAT"}) {
    for (const char* f : files) fs::copy_file(fs::path(KVX_DATA_DIR) / f, dir_.path() + "/" + f);
    SetSetupFilePath(dir_.path() + "/KVXSETUP.DAT");
    ASSERT_EQ(ReadSetupFile(), ResultOk);
  }
  void StartScreens() {
    ui::StartInterface(term_);
    InstallFieldTypeHandlers();
    ui::SetStandardBindings([] { ShowHelp(); }, [] {});
    ui::RestoreStandardBindings();
  }

  void StartRadio(const std::vector<std::string>& args = {}) {
    CloseRadioPort();
    ASSERT_TRUE(radio_.Start(state_, args)) << radio_.Error();
    PortMap map;
    map.device[0] = radio_.Device();
    SetSerialPortMap(map);
    ResetProtocolState();
    ASSERT_EQ(OpenRadioPort(0, 9600), 0) << RadioPortFailureText();
    mark_ = radio_.Commands().size();
  }
  sim::RadioState StopRadio() {
    CloseRadioPort();
    return radio_.Stop();
  }
  // What the radio received since it was last started (its log is kept).
  std::vector<LoggedCommand> Received() const {
    std::vector<LoggedCommand> all = radio_.Commands();
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(mark_, all.size())));
    return all;
  }
  std::vector<LoggedCommand> Sent(std::uint8_t code) const {
    std::vector<LoggedCommand> found;
    for (const LoggedCommand& c : Received())
      if (c.code == code) found.push_back(c);
    return found;
  }

  test::TempDir dir_;
  QuietUser user_;
  ui::ScriptedBackend term_;
  SimRadio radio_;
  sim::RadioState state_;
  std::size_t mark_ = 0;
};

class AlignmentRadioTest : public AlignmentRadioBase {
 protected:
  void SetUp() override {
    StartTicks();
    ASSERT_NO_FATAL_FAILURE(UseOwnSetupFile({"KVXSETUP.DAT", "KVXALIGN.DPC"}));
    ClearCustomerData(true);
    SetTransferUser(&user_);
    StartScreens();

    state_ = sim::DefaultRadioState();
    CustomerDataImage image = MakeDefaultImage(state_.hardware_code);
    original_ = image.TransferStream();
    state_.customer_data = original_;
    state_.radio_information[0] = kRadioTcxo;
  }

  std::string Saved() const { return dir_.path() + "/PALSAVED.DPK"; }
  std::string Pending() const { return dir_.path() + "/PALSAVED.PND"; }

  // Each time the script runs dry the next step types; none left: Esc.
  void Then(test::ScriptStep step) { steps_.push_back(std::move(step)); }
  void Run(const std::function<void()>& run) { test::RunScript(term_, steps_, seen_, run); }

  std::vector<std::uint8_t> original_;
  std::vector<test::ScriptStep> steps_;
  std::vector<ui::CellGrid> seen_;
};

}  // namespace kvx
