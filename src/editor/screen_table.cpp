#include "editor/screen_table.h"

#include <initializer_list>

#include "editor/features.h"
#include "editor/field_io.h"
#include "editor/screen_help.h"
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
constexpr int FirstBankScreen(int bank) { return kFirstBankScreen + 3 * bank; }

constexpr ScreenDescriptor ChannelData(int bank) {
  return {.number = FirstBankScreen(bank), .kind = ScreenKind::kChannelData, .place = bank,
          .available = ChannelDataAvailable, .create = CreateChannelDataScreen, .hook = ChannelDataScreenHook,
          .keys = ChannelDataScreenKeys, .fields = kChannelScreenFields,
          .title = static_cast<MessageNumber>(TextChannelDataBank1Title + bank), .help = help::kChannelData};
}
constexpr ScreenDescriptor SearchGroups(int bank) {
  return {.number = FirstBankScreen(bank) + 1, .kind = ScreenKind::kSearchGroups, .place = bank,
          .available = SearchGroupsAvailable, .create = CreateSearchGroupScreen, .hook = SearchGroupHook,
          .keys = SearchGroupKeys, .fields = kSearchGroupFields,
          .title = static_cast<MessageNumber>(TextSearchGroupsBank1Title + bank), .help = help::kSearchGroups};
}
constexpr ScreenDescriptor RotaryMenu(int bank) {
  return {.number = FirstBankScreen(bank) + 2, .kind = ScreenKind::kRotaryMenu, .place = bank,
          .available = RotaryMenuAvailable, .create = CreateRotaryMenuScreen, .hook = RotaryMenuHook,
          .keys = RotaryMenuKeys, .fields = kRotaryMenuFields,
          .title = static_cast<MessageNumber>(bank == 0 ? TextRotaryMenuBank1Title
                                                        : TextRotaryMenuBank2Title + bank - 1),
          .help = help::kRotaryMenu};
}

constexpr ScreenDescriptor Encode(int page, FieldList fields, MessageNumber title) {
  return {.number = kFirstEncodeScreen + page, .kind = ScreenKind::kEncode, .place = page,
          .available = SelcallEncodeScreenAvailable, .create = CreateSignallingScreen, .fields = fields,
          .title = title, .help = help::kEncode};
}
constexpr ScreenDescriptor Decode(int page, FieldList fields, MessageNumber title) {
  return {.number = kFirstDecodeScreen + page, .kind = ScreenKind::kDecode, .place = page,
          .available = SelcallDecodeScreenAvailable, .create = CreateSignallingScreen, .fields = fields,
          .title = title, .help = help::kDecode};
}

}  // namespace

constexpr std::array<ScreenDescriptor, kScreenCount> ScreenTable{{
    {.number = kNotesScreen, .create = CreateNotesScreen, .fields = general::kNotesFields,
     .title = TextCustomerDataFileDescription, .help = help::kNotes},
    {.number = kHardwareScreen, .create = CreateHardwareScreen, .keys = HardwareScreenKeys,
     .fields = general::kHardwareFields, .title = TextHardwareSystemData, .help = help::kHardware},
    {.number = kSoftwareScreen, .create = CreateSoftwareScreen, .fields = general::kSoftwareFields,
     .title = TextSoftwareSystemData, .help = help::kSoftware},
    {.number = kPasswordScreen, .available = PasswordAvailable, .create = CreatePasswordScreen,
     .fields = general::kPasswordFields, .title = TextPasswordAndPasswordOptions, .help = help::kPassword},
    {.number = kKeyFunctionsScreen, .fields = general::kKeyFunctionFields, .title = TextKeyFunctions,
     .help = help::kKeyFunctions},
    {.number = kKeypadKeysScreen, .available = KeypadSoftKeysAvailable, .fields = general::kKeypadFields,
     .title = TextKeypadSoftKeys, .help = help::kKeypadKeys},
    {.number = kFistMicKeysScreen, .fields = general::kFistMicFields, .title = TextFistMicSoftKeysTitle,
     .help = help::kFistMicKeys},
    {.number = kMenuFunctionsScreen, .fields = general::kMenuFields, .title = TextMenuFunctions,
     .help = help::kMenuFunctions},
    {.number = kAnalogueEncryptionScreen, .available = AnalogueEncryptionAvailable,
     .fields = general::kAnalogueFields, .title = TextAnalogueEncryptionFunctions, .help = help::kAnalogueEncryption},
    {.number = kDigitalEncryptionScreen, .available = DigitalEncryptionAvailable, .fields = general::kDigitalFields,
     .title = TextDigitalEncryptionFunctions, .help = help::kDigitalEncryption},
    ChannelData(0), SearchGroups(0), RotaryMenu(0),
    ChannelData(1), SearchGroups(1), RotaryMenu(1),
    ChannelData(2), SearchGroups(2), RotaryMenu(2),
    ChannelData(3), SearchGroups(3), RotaryMenu(3),
    ChannelData(4), SearchGroups(4), RotaryMenu(4),
    ChannelData(5), SearchGroups(5), RotaryMenu(5),
    ChannelData(6), SearchGroups(6), RotaryMenu(6),
    ChannelData(7), SearchGroups(7), RotaryMenu(7),
    ChannelData(8), SearchGroups(8), RotaryMenu(8),
    ChannelData(9), SearchGroups(9), RotaryMenu(9),
    {.number = kGeneral1Screen, .create = CreateGeneral1Screen, .fields = general::kGeneral1Fields,
     .title = TextGeneralTransceiverData1Title, .help = help::kGeneral1},
    {.number = kGeneral2Screen, .fields = general::kGeneral2Fields, .title = TextGeneralTransceiverData2Title,
     .help = help::kGeneral2},
    {.number = kSelcallSystemScreen, .available = SelcallOn, .create = CreateSignallingScreen,
     .fields = signalling::kSelcallSystemFields, .title = TextSelcallSystemData, .help = help::kSelcallSystem},
    Encode(0, signalling::kEncodeFields1, TextSelcallEncode1Title),
    Encode(1, signalling::kEncodeFields2, TextSelcallEncode2Title),
    Encode(2, signalling::kEncodeFields3, TextSelcallEncode3Title),
    Encode(3, signalling::kEncodeFields4, TextSelcallEncode4Title),
    {.number = kChannelIdentitiesScreen, .kind = ScreenKind::kChannelIdentities, .available = ChannelIdentitiesOn,
     .create = CreateSignallingScreen, .fields = signalling::kChannelIdentityFields,
     .title = TextChannelDependantSelcallIdentities, .help = help::kChannelIdentities},
    Decode(0, signalling::kDecodeFields<0>, TextSelcallDecode1Title),
    Decode(1, signalling::kDecodeFields<2>, TextSelcallDecode2Title),
    Decode(2, signalling::kDecodeFields<4>, TextSelcallDecode3Title),
    Decode(3, signalling::kDecodeFields<6>, TextSelcallDecode4Title),
    {.number = kAlarmDecodeScreen, .available = AlarmDecodeOptionsAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kAlarmDecodeFields, .title = TextAlarmAndSelcallDecodeOptions, .help = help::kAlarmDecode},
    {.number = kUserToneScreen, .kind = ScreenKind::kUserTone, .available = UserToneSetAvailable,
     .create = CreateSignallingScreen, .fields = signalling::kUserToneFields, .title = TextUserDefinedToneSet,
     .help = help::kUserTone},
    {.number = kGeneralSignallingScreen, .available = GeneralSignallingAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kGeneralSignallingFields, .title = TextGeneralSignallingOptions,
     .help = help::kGeneralSignalling},
    {.number = kSearchDualWatchScreen, .available = SearchingDualWatchAvailable,
     .create = CreateSearchDualWatchScreen, .fields = general::kSearchDualWatchFields,
     .title = TextSearchingAndDualWatchData, .help = help::kSearchDualWatch},
    {.number = kDtmfMenuScreen, .available = DtmfMenuAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kDtmfMenuFields, .title = TextDtmfMenuTitle, .help = help::kDtmfMenu},
    {.number = kSend1MenuScreen, .available = Send1MenuAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kSend1MenuFields, .title = TextSend1MenuTitle, .help = help::kSend1Menu},
    {.number = kCtcssMenuScreen, .available = CtcssMenuAvailable, .create = CreateSignallingScreen,
     .fields = signalling::kCtcssMenuFields, .title = TextCtcssMenuTitle, .help = help::kCtcssMenu},
    {.number = kStatusMessagesScreen, .kind = ScreenKind::kStatusMessages, .available = SelcallOn,
     .create = CreateSignallingScreen, .hook = StatusMessagesHook, .keys = StatusMessagesKeys,
     .fields = signalling::kStatusFields, .title = TextStatusMessages, .help = help::kStatusMessages},
    {.number = kDisplaysScreen, .fields = general::kDisplayFields, .title = TextDisplaysAndDisplayFlags,
     .help = help::kDisplays},
}};

namespace {

// A function pointer's null test is no constant expression in every build
// (the sanitizers decide it at run time): the table's test checks that every
// screen has a create operation.
constexpr bool TableComplete() {
  for (const ScreenDescriptor& d : ScreenTable) {
    if (TextTableEntry(d.title).empty() || !FieldsFit(d.fields) || d.help <= 0) return false;
  }
  return true;
}
static_assert(TableComplete(), "every screen has a title, help and fields inside its window");

constexpr bool EveryRowInItsPlace() {
  for (std::size_t i = 0; i < ScreenTable.size(); ++i) {
    if (ScreenTable[i].number != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(EveryRowInItsPlace(), "row n of the table is screen n");

}  // namespace

const ScreenDescriptor* ScreenRow(int screen) {
  if (screen < 0 || screen >= kScreenCount) return nullptr;
  return &ScreenTable[static_cast<std::size_t>(screen)];
}

ScreenKind KindOfScreen(int screen) {
  const ScreenDescriptor* row = ScreenRow(screen);
  return row ? row->kind : ScreenKind::kPlain;
}

namespace {
int PlaceAmong(int screen, std::initializer_list<ScreenKind> kinds) {
  const ScreenDescriptor* row = ScreenRow(screen);
  if (!row) return 0;
  for (ScreenKind k : kinds) {
    if (row->kind == k) return row->place;
  }
  return 0;
}
}  // namespace

int ScreenBank(int screen) {
  return PlaceAmong(screen, {ScreenKind::kChannelData, ScreenKind::kSearchGroups, ScreenKind::kRotaryMenu});
}

int ScreenPage(int screen) { return PlaceAmong(screen, {ScreenKind::kEncode, ScreenKind::kDecode}); }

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
