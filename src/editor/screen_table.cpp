#include "editor/screen_table.h"

#include "editor/features.h"
#include "editor/field_io.h"
#include "editor/screens/channel_bank_screens.h"
#include "editor/screens/channel_data_screen.h"
#include "editor/screens/general_fields.h"
#include "editor/screens/general_screens.h"
#include "editor/screens/rotary_menu_screens.h"
#include "editor/screens/search_group_screens.h"
#include "editor/screens/signalling_screens.h"
#include "text/text_table.h"
#include "ui/form.h"

namespace kvx {

namespace {

// Titles of the bank screens: bank b of each kind is text first + b.

constexpr ScreenDescriptor ChannelData(int bank) {
  return {.available = ChannelDataAvailable, .create = CreateChannelDataScreen, .hook = ChannelDataScreenHook,
          .keys = ChannelDataScreenKeys, .fields = kChannelScreenFields,
          .title = static_cast<MessageNumber>(TextChannelDataBank1Title + bank)};
}
constexpr ScreenDescriptor SearchGroups(int bank) {
  return {.available = SearchGroupsAvailable, .create = CreateSearchGroupScreen, .hook = SearchGroupHook,
          .keys = SearchGroupKeys, .fields = kSearchGroupFields,
          .title = static_cast<MessageNumber>(TextSearchGroupsBank1Title + bank)};
}
constexpr ScreenDescriptor RotaryMenu(int bank) {
  return {.available = RotaryMenuAvailable, .create = CreateRotaryMenuScreen, .hook = RotaryMenuHook,
          .keys = RotaryMenuKeys, .fields = kRotaryMenuFields,
          .title = static_cast<MessageNumber>(bank == 0 ? TextRotaryMenuBank1Title : TextRotaryMenuBank2Title + bank - 1)};
}

}  // namespace

constexpr std::array<ScreenDescriptor, kScreenCount> ScreenTable{{
    {.create = CreateNotesScreen, .fields = general::kNotesFields, .title = 1014},  // 0 "Customer data file description"
    {.create = CreateHardwareScreen, .keys = HardwareScreenKeys, .fields = general::kHardwareFields,
     .title = 542},                                         // 1 "Hardware System Data"
    {.create = CreateSoftwareScreen, .fields = general::kSoftwareFields, .title = 670},  // 2 "Software System Data"
    {.available = PasswordAvailable, .create = CreatePasswordScreen, .fields = general::kPasswordFields,
     .title = 1053},                                        // 3 "Password and password options"
    {.fields = general::kKeyFunctionFields, .title = 483},  // 4 "Key Functions"
    {.available = KeypadSoftKeysAvailable, .fields = general::kKeypadFields, .title = 516},  // 5 "Keypad soft keys"
    {.fields = general::kFistMicFields, .title = 517},      // 6 "Fist mic soft keys and VA functions"
    {.fields = general::kMenuFields, .title = 599},         // 7 "Menu Functions"
    {.available = AnalogueEncryptionAvailable, .fields = general::kAnalogueFields, .title = 1068},  // 8
    {.available = DigitalEncryptionAvailable, .fields = general::kDigitalFields, .title = 1137},  // 9
    ChannelData(0), SearchGroups(0), RotaryMenu(0),          // 10..12
    ChannelData(1), SearchGroups(1), RotaryMenu(1),          // 13..15
    ChannelData(2), SearchGroups(2), RotaryMenu(2),          // 16..18
    ChannelData(3), SearchGroups(3), RotaryMenu(3),          // 19..21
    ChannelData(4), SearchGroups(4), RotaryMenu(4),          // 22..24
    ChannelData(5), SearchGroups(5), RotaryMenu(5),          // 25..27
    ChannelData(6), SearchGroups(6), RotaryMenu(6),          // 28..30
    ChannelData(7), SearchGroups(7), RotaryMenu(7),          // 31..33
    ChannelData(8), SearchGroups(8), RotaryMenu(8),          // 34..36
    ChannelData(9), SearchGroups(9), RotaryMenu(9),          // 37..39
    {.create = CreateGeneral1Screen, .fields = general::kGeneral1Fields, .title = 291},  // 40
    {.fields = general::kGeneral2Fields, .title = 347},      // 41 "General transceiver data #2"
    {.available = SelcallOn, .create = CreateSignallingScreen, .fields = signalling::kSelcallSystemFields,
     .title = 952},                                          // 42 "Selcall system data"
    {.available = SelcallEncodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kEncodeFields1, .title = 953},    // 43 "Selcall Encode identities and options #1"
    {.available = SelcallEncodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kEncodeFields2, .title = 954},    // 44 .. #2
    {.available = SelcallEncodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kEncodeFields3, .title = 955},    // 45 .. #3
    {.available = SelcallEncodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kEncodeFields4, .title = 956},    // 46 .. #4
    {.available = ChannelIdentitiesOn, .create = CreateSignallingScreen,
     .fields = signalling::kChannelIdentityFields, .title = 1007},  // 47 "Channel dependant selcall identities"
    {.available = SelcallDecodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kDecodeFields<0>, .title = 856},  // 48 "Selcall Decode identity options #1"
    {.available = SelcallDecodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kDecodeFields<2>, .title = 857},  // 49 .. #2
    {.available = SelcallDecodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kDecodeFields<4>, .title = 858},  // 50 .. #3
    {.available = SelcallDecodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kDecodeFields<6>, .title = 859},  // 51 .. #4
    {.available = AlarmDecodeOptionsAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kAlarmDecodeFields, .title = 906},  // 52 "Alarm and Selcall Decode Options"
    {.available = UserToneSetAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kUserToneFields, .title = 1164},  // 53 "User defined tone set"
    {.available = GeneralSignallingAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kGeneralSignallingFields, .title = 984},  // 54 "General signalling options"
    {.available = SearchingDualWatchAvailable, .create = CreateSearchDualWatchScreen,
     .fields = general::kSearchDualWatchFields, .title = 616},  // 55 "Searching and Dual Watch data"
    {.available = DtmfMenuAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kDtmfMenuFields, .title = 385},   // 56 "DTMF menu"
    {.available = Send1MenuAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kSend1MenuFields, .title = 408},  // 57 "SEND 1 menu"
    {.available = CtcssMenuAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kCtcssMenuFields, .title = 485},  // 58 "CTCSS menu"
    {.available = SelcallOn, .create = CreateSignallingScreen, .hook = StatusMessagesHook,
     .keys = StatusMessagesKeys, .fields = signalling::kStatusFields, .title = 982},  // 59 "Status messages"
    {.fields = general::kDisplayFields, .title = 853},       // 60 "Displays and display flags"
}};

namespace {

// A function pointer's null test is no constant expression in every build
// (the sanitizers decide it at run time): the table's test checks that every
// screen has a create operation.
constexpr bool TableComplete() {
  for (const ScreenDescriptor& d : ScreenTable) {
    if (TextTableEntry(d.title).empty() || !FieldsFit(d.fields)) return false;
  }
  return true;
}
static_assert(TableComplete(), "every screen has a title and fields inside its window");

}  // namespace

bool ScreenAvailable(ScreenList table, int screen) {
  if (screen < 0 || screen >= static_cast<int>(table.size())) return false;
  const ScreenDescriptor& d = table[static_cast<std::size_t>(screen)];
  if (d.available && !d.available(screen)) return false;
  for (const ScreenField& row : d.fields) {
    if (BoundToParameter(row) && !ui::FieldIsHidden(FieldFlags(row, screen, 0))) return true;
  }
  return false;
}

int StepScreen(ScreenList table, int screen, int direction) {
  const int n = static_cast<int>(table.size());
  if (n == 0) return 0;
  return ((screen + (direction < 0 ? -1 : 1)) % n + n) % n;
}

std::optional<int> FindAvailableScreen(ScreenList table, int screen, int direction) {
  const int n = static_cast<int>(table.size());
  if (n == 0) return std::nullopt;
  screen = (screen % n + n) % n;
  for (int k = 0; k < n; ++k, screen = StepScreen(table, screen, direction)) {
    if (ScreenAvailable(table, screen)) return screen;
  }
  return std::nullopt;
}

std::optional<ScreenFieldPlace> FindScreenField(ScreenList table, ParameterNumber parameter,
                                                std::uint8_t index1) {
  std::optional<ScreenFieldPlace> found;
  for (int screen = 0; screen < static_cast<int>(table.size()); ++screen) {
    const ScreenDescriptor& d = table[static_cast<std::size_t>(screen)];
    if (d.available && !d.available(screen)) continue;
    for (int position = 0; position < static_cast<int>(d.fields.size()); ++position) {
      const ScreenField& row = d.fields[static_cast<std::size_t>(position)];
      if (row.parameter != parameter) continue;
      // An exact match replaces any earlier find; the first find stands
      // until then.
      if (BindingOf(row, screen).index1 == index1 || !found) found = ScreenFieldPlace{screen, position};
    }
  }
  return found;
}

}  // namespace kvx
