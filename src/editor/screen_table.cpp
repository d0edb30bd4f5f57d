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
    {.create = CreateNotesScreen, .fields = general::kNotesFields, .title = TextCustomerDataFileDescription},  // 0
    {.create = CreateHardwareScreen, .keys = HardwareScreenKeys, .fields = general::kHardwareFields,
     .title = TextHardwareSystemData},  // 1
    {.create = CreateSoftwareScreen, .fields = general::kSoftwareFields, .title = TextSoftwareSystemData},  // 2
    {.available = PasswordAvailable, .create = CreatePasswordScreen, .fields = general::kPasswordFields,
     .title = TextPasswordAndPasswordOptions},  // 3
    {.fields = general::kKeyFunctionFields, .title = TextKeyFunctions},  // 4
    {.available = KeypadSoftKeysAvailable, .fields = general::kKeypadFields, .title = TextKeypadSoftKeys},  // 5
    {.fields = general::kFistMicFields, .title = TextFistMicSoftKeysTitle},  // 6
    {.fields = general::kMenuFields, .title = TextMenuFunctions},  // 7
    {.available = AnalogueEncryptionAvailable, .fields = general::kAnalogueFields,
     .title = TextAnalogueEncryptionFunctions},  // 8
    {.available = DigitalEncryptionAvailable, .fields = general::kDigitalFields,
     .title = TextDigitalEncryptionFunctions},  // 9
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
    {.create = CreateGeneral1Screen, .fields = general::kGeneral1Fields, .title = TextGeneralTransceiverData1Title},  // 40
    {.fields = general::kGeneral2Fields, .title = TextGeneralTransceiverData2Title},  // 41
    {.available = SelcallOn, .create = CreateSignallingScreen, .fields = signalling::kSelcallSystemFields,
     .title = TextSelcallSystemData},  // 42
    {.available = SelcallEncodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kEncodeFields1, .title = TextSelcallEncode1Title},  // 43
    {.available = SelcallEncodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kEncodeFields2, .title = TextSelcallEncode2Title},  // 44
    {.available = SelcallEncodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kEncodeFields3, .title = TextSelcallEncode3Title},  // 45
    {.available = SelcallEncodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kEncodeFields4, .title = TextSelcallEncode4Title},  // 46
    {.available = ChannelIdentitiesOn, .create = CreateSignallingScreen,
     .fields = signalling::kChannelIdentityFields, .title = TextChannelDependantSelcallIdentities},  // 47
    {.available = SelcallDecodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kDecodeFields<0>, .title = TextSelcallDecode1Title},  // 48
    {.available = SelcallDecodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kDecodeFields<2>, .title = TextSelcallDecode2Title},  // 49
    {.available = SelcallDecodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kDecodeFields<4>, .title = TextSelcallDecode3Title},  // 50
    {.available = SelcallDecodeScreenAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kDecodeFields<6>, .title = TextSelcallDecode4Title},  // 51
    {.available = AlarmDecodeOptionsAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kAlarmDecodeFields, .title = TextAlarmAndSelcallDecodeOptions},  // 52
    {.available = UserToneSetAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kUserToneFields, .title = TextUserDefinedToneSet},  // 53
    {.available = GeneralSignallingAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kGeneralSignallingFields, .title = TextGeneralSignallingOptions},  // 54
    {.available = SearchingDualWatchAvailable, .create = CreateSearchDualWatchScreen,
     .fields = general::kSearchDualWatchFields, .title = TextSearchingAndDualWatchData},  // 55
    {.available = DtmfMenuAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kDtmfMenuFields, .title = TextDtmfMenuTitle},  // 56
    {.available = Send1MenuAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kSend1MenuFields, .title = TextSend1MenuTitle},  // 57
    {.available = CtcssMenuAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kCtcssMenuFields, .title = TextCtcssMenuTitle},  // 58
    {.available = SelcallOn, .create = CreateSignallingScreen, .hook = StatusMessagesHook,
     .keys = StatusMessagesKeys, .fields = signalling::kStatusFields, .title = TextStatusMessages},  // 59
    {.fields = general::kDisplayFields, .title = TextDisplaysAndDisplayFlags},  // 60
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
