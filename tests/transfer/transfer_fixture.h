// The programmer's side of a transfer test: COM1 on a fresh kvx40-radio,
// ticks of 10 ms (every count kept, the waits short), a scripted user, and
// the run's image, tables and transfer state as at program start.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "link/radio_protocol.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/clock.h"
#include "sim_radio.h"
#include "transfer/transfer_state.h"
#include "transfer/transfer_user.h"

namespace kvx::testing {

using test::LoggedCommand;
using test::SimRadio;
using test::TempDir;

inline std::uint32_t TenMillisecondTicks() {
  return static_cast<std::uint32_t>(MonotonicMilliseconds() / 10);
}

// Answers from a script (then `otherwise`) and records everything shown.
class ScriptedUser : public TransferUser {
 public:
  bool Confirm(TransferQuestion question, std::string_view detail) override {
    questions.push_back(question);
    details.emplace_back(detail);
    if (answers.empty()) return otherwise;
    bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ShowMessage(MessageNumber message, std::string_view argument) override {
    messages.push_back(message);
    arguments.emplace_back(argument);
  }
  void ShowProgress(TransferKind kind, int percent) override {
    kinds.push_back(kind);
    progress.push_back(percent);
  }
  void ShowErasureNotice(bool open) override { notices.push_back(open); }
  void ShowSoftwareVersion(std::string_view part_number) override { version = part_number; }
  void Beep() override { ++beeps; }

  std::deque<bool> answers;
  bool otherwise = false;
  std::vector<TransferQuestion> questions;
  std::vector<std::string> details;
  std::vector<MessageNumber> messages;
  std::vector<std::string> arguments;
  std::vector<TransferKind> kinds;
  std::vector<int> progress;
  std::vector<bool> notices;
  std::string version;
  int beeps = 0;
};

inline MessageNumber Msg(Result r) { return static_cast<MessageNumber>(r); }

class TransferRadioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTickSource(TenMillisecondTicks);
    SetLinkTickMilliseconds(10);
    ClearCustomerData(true);
    ReleaseDescriptorTable();
    ClearCurrentFileName();
    SetFullEditAllowed(false);
    SetDataFromRadio(false);
    ClearRadioSoftwarePartNumber();
    SetTransferFileName("");
    SetTransferUser(&user_);
    // These tests are about the transfers; the rules have tests of their own.
    SetValidationHook([](bool) { return true; });
    SetProgrammerIdentitySource([] { return std::string("PROGRAMMER01"); });
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    setenv("PATH", work_.path().c_str(), 1);  // no application file unless a test puts one
  }

  void TearDown() override {
    CloseRadioPort();
    SetTickSource(nullptr);
    SetLinkTickMilliseconds(0);
    SetTransferUser(nullptr);
    SetValidationHook(nullptr);
    SetProgrammerIdentitySource(nullptr);
    setenv("PATH", saved_path_.c_str(), 1);
  }

  // Starts the radio with `state` and `args` and points COM1 at it.
  void StartRadio(const sim::RadioState& state, const std::vector<std::string>& args = {}) {
    StartRadio(radio_, state, args);
  }
  // The same with a radio of the test's own (one per table row).
  void StartRadio(SimRadio& radio, const sim::RadioState& state, const std::vector<std::string>& args) {
    CloseRadioPort();
    ASSERT_TRUE(radio.Start(state, args)) << radio.Error();
    Connect(radio.Device());
  }
  // COM1 = `device`, protocol state as at program start.
  void Connect(const std::string& device) {
    PortMap map;
    map.device[0] = device;
    SetSerialPortMap(map);
    ResetProtocolState();
    ASSERT_EQ(OpenRadioPort(0, 9600), 0) << RadioPortFailureText();
  }

  // The radio's state after it has stopped.
  sim::RadioState StopRadio() {
    CloseRadioPort();
    return radio_.Stop();
  }

  std::vector<LoggedCommand> CommandsWithCode(std::uint8_t code) const { return radio_.Commands(code); }

  ScriptedUser user_;
  TempDir work_;
  SimRadio radio_;
  std::string saved_path_;
};

}  // namespace kvx::testing
