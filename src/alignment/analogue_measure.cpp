#include "alignment/analogue_measure.h"

#include <algorithm>

#include "alignment/adjust.h"
#include "alignment/procedures.h"
#include "alignment/readout.h"
#include "dialogs/dialogs.h"
#include "link/radio_commands.h"
#include "text/message_file.h"
#include "text/text_table.h"
#include "ui/help.h"
#include "ui/interface.h"
#include "ui/window.h"

namespace kvx {
namespace {

constexpr std::uint8_t kBatteryTypes = 6, kAccessories = 9;
constexpr std::uint8_t kSquelchLevelOf30dB = 3;
constexpr ParameterNumber kSquelchThreshold30dB = 29;

Result FromBytes(Result (*read)(ReplyBytes&), AnalogueReading& reading) {
  ReplyBytes reply;
  const Result r = read(reply);
  for (std::size_t i = 0; i < reading.bytes.size(); ++i) reading.bytes[i] = i < reply.count ? reply.bytes[i] : 0;
  return r;
}

Result ReadSpeech(AnalogueReading& r) { return CmdReadSpeechDetector(r.bytes[0], r.bytes[1]); }
Result ReadAfc(AnalogueReading& r) { return FromBytes(CmdReadAfcVoltage, r); }
Result ReadReceiver(AnalogueReading& r) { return CmdReadReceiverStatus(r.bytes[0], r.bytes[1]); }
Result ReadTemperature(AnalogueReading& r) { return FromBytes(CmdReadBatteryTemperature, r); }
Result ReadBatteryType(AnalogueReading& r) { return CmdReadBatteryType(r.bytes[0], r.bytes[1]); }
Result ReadVoltage(AnalogueReading& r) { return CmdReadBatteryVoltage(r.bytes[0], r.bytes[1]); }
Result ReadVolume(AnalogueReading& r) { return CmdReadVolumeControl(r.bytes[0], r.bytes[1]); }
Result ReadRotary(AnalogueReading& r) { return CmdReadRotarySwitch(r.bytes[0], r.bytes[1]); }
Result ReadMicKeys(AnalogueReading& r) { return CmdReadMicKeys(r.bytes[0], r.bytes[1], r.bytes[2]); }
Result ReadAccessory(AnalogueReading& r) { return CmdReadAccessory(r.bytes[0], r.bytes[1], r.bytes[2]); }
Result ReadRemotePin(AnalogueReading& r) { return FromBytes(CmdReadRemoteProcessorPin, r); }

}  // namespace

constexpr std::array<AnalogueScreen, kAnalogueScreenCount> kAnalogueScreens = {{
    {TextVoxSpeechLevelTitle, 16, kCmdReadSpeechDetector, ReadSpeech, AnalogueLine::kSpeech},
    {TextAfcVoltageTitle, 17, kCmdReadAfcVoltage, ReadAfc, AnalogueLine::kNone},
    {TextRssiVoltageTitle, 18, kCmdReadReceiverStatus, ReadReceiver, AnalogueLine::kSquelch},
    {TextBatteryTemperatureTitle, 20, kCmdReadBatteryTemperature, ReadTemperature, AnalogueLine::kNone},
    {TextBatteryTypeTitle, 21, kCmdReadBatteryType, ReadBatteryType, AnalogueLine::kBatteryType},
    {TextBatteryVoltageTitle, 22, kCmdReadBatteryVoltage, ReadVoltage, AnalogueLine::kUnderVoltage},
    {TextVolumeControlTitle, 23, kCmdReadVolumeControl, ReadVolume, AnalogueLine::kPosition},
    {TextRotarySwitchTitle, 24, kCmdReadRotarySwitch, ReadRotary, AnalogueLine::kPosition},
    {TextRemoteKeysPinTitle, 25, kCmdReadMicKeys, ReadMicKeys, AnalogueLine::kMicKey},
    {TextRemoteInputPinTitle, 26, kCmdReadAccessory, ReadAccessory, AnalogueLine::kAccessory},
    {TextRemoteProcessorPinTitle, 27, kCmdReadRemoteProcessorPin, ReadRemotePin, AnalogueLine::kNone},
}};

namespace {

std::string Yes(bool yes) { return GetMessage(yes ? TextCapitalYes : TextCapitalNo); }

// The bar graph has no range, so it never judges the reading.
void DrawReading(ui::WindowHandle w, unsigned reading) {
  DrawBarGraph(w, kAnalogueBarRow, kAnalogueBarColumn, reading, BarRange{}, 0, 0);
}

void DrawTextLine(ui::WindowHandle w, const std::string& text) {
  std::string line = text.substr(0, kAnalogueLineWidth);
  line.resize(kAnalogueLineWidth, ' ');
  ui::WindowWrite(w, kAnalogueLineRow, kAnalogueLineColumn, line);
}

Result ReadScreen(ui::WindowHandle w, int index) {
  const AnalogueScreen& screen = kAnalogueScreens[static_cast<std::size_t>(index)];
  AnalogueReading reading;
  if (Result r = screen.read(reading)) return r;
  DrawReading(w, reading.bytes[0]);
  if (index == kAnalogueSignalScreen) TheSignalRing().Add(reading.bytes[0]);
  if (screen.line != AnalogueLine::kNone) DrawTextLine(w, AnalogueTextLine(index, reading));
  ui::RefreshScreen();
  return ResultOk;
}

// Every screen: the page's window is fresh, so the text line starts empty
// and the bar graph at 0 until the first reading.
void AnaloguePage(PageContext& page) {
  const int index = std::clamp(page.state().page, 0, kAnalogueScreenCount - 1);
  const AnalogueScreen& screen = kAnalogueScreens[static_cast<std::size_t>(index)];
  const ui::WindowHandle w = page.form().window();
  page.Title(screen.title);
  DrawReading(w, 0);
  ui::SetHelpTopic(screen.help_topic);
  page.Refresh();
  if (index == kAnalogueSignalScreen) {
    // The squelch state shown is the one at the 30 dB SINAD threshold.
    if (Result r = CmdSetSquelchThreshold(kSquelchLevelOf30dB, ReadAdjustedValue(kSquelchThreshold30dB, 0))) {
      LeaveAfterRadioError(r);
      return WaitForPageKey();
    }
  }
  InstallReadout([w, index] { return ReadScreen(w, index); });
  WaitForPageKey();
}

constexpr std::array<ProcedurePage, kAnalogueScreenCount> kAnaloguePages = [] {
  std::array<ProcedurePage, kAnalogueScreenCount> pages{};
  for (int i = 0; i < kAnalogueScreenCount; ++i)
    pages[static_cast<std::size_t>(i)] = {AnaloguePage, kAnalogueScreens[static_cast<std::size_t>(i)].help_topic};
  return pages;
}();

constexpr std::array<GotoItem, kAnalogueScreenCount> kAnalogueGoto = [] {
  std::array<GotoItem, kAnalogueScreenCount> items{};
  for (int i = 0; i < kAnalogueScreenCount; ++i)
    items[static_cast<std::size_t>(i)] = {kAnalogueScreens[static_cast<std::size_t>(i)].title, i};
  return items;
}();

const PageSet kAnalogueSet{kAnaloguePages, kAnalogueGoto, -1, nullptr};

}  // namespace

std::string BatteryTypeText(std::uint8_t type) {
  return GetMessage(type < kBatteryTypes ? TextFirstBatteryType + type : TextMeasureNone);
}

std::string AccessoryText(std::uint8_t accessory) {
  return GetMessage(accessory < kAccessories ? TextFirstAccessory + accessory : TextMeasureNone);
}

std::string AnalogueTextLine(int screen, const AnalogueReading& reading) {
  if (screen < 0 || screen >= kAnalogueScreenCount) return {};
  const std::uint8_t decoded = reading.bytes[1];
  const bool recognised = reading.bytes[2] != 0;
  switch (kAnalogueScreens[static_cast<std::size_t>(screen)].line) {
    case AnalogueLine::kNone: return {};
    case AnalogueLine::kSpeech: return GetMessage(TextSpeechLabel) + Yes(decoded != 0);
    case AnalogueLine::kSquelch:
      return GetMessage(TextSquelchLabel) + GetMessage(decoded != 0 ? TextSquelchOpen : TextSquelchClosed);
    case AnalogueLine::kBatteryType: return GetMessage(TextBatteryTypeLabel) + BatteryTypeText(decoded);
    case AnalogueLine::kUnderVoltage: return GetMessage(TextUnderVoltageLabel) + Yes(decoded == 0);
    case AnalogueLine::kPosition: return GetMessage(TextSwitchPositionLabel) + std::to_string(decoded);
    case AnalogueLine::kMicKey:
      return GetMessage(TextMicKeyLabel) + (recognised ? std::to_string(decoded) : GetMessage(TextMeasureNone));
    case AnalogueLine::kAccessory:
      return GetMessage(TextAccessoryLabel) + (recognised ? AccessoryText(decoded) : GetMessage(TextMeasureNone));
  }
  return {};
}

std::string AnalogueScreenName(int screen) {
  if (screen < 0 || screen >= kAnalogueScreenCount) return {};
  std::string name = GetMessage(kAnalogueScreens[static_cast<std::size_t>(screen)].title);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

Result AnalogueMeasureCalibration() {
  PageSetState state;
  return RunPageSet(kAnalogueSet, state);
}

void RunAnalogueMeasureCalibration() {
  if (Result r = AnalogueMeasureCalibration()) ShowMessage(r);
}

}  // namespace kvx
