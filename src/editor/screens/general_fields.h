// The field lists of the general screens (0..9, 40, 41, 55, 60). A row's
// label and value share its screen row unless stated; numbers with a unit
// ("Power on key time       s") sit in the gap their label leaves before
// the unit.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "editor/screen_field.h"
#include "text/text_table.h"

namespace kvx::general {

// An item bound to no parameter that still makes its screen available: the
// notes lines of screen 0, which live in the data file and not the image.
inline constexpr int kNotesLines = 20;
inline constexpr int kNotesLineLength = 78;

constexpr ScreenField Head(MessageNumber label, std::uint8_t row, std::uint8_t column) {
  return {.label = label, .label_row = row, .label_column = column};
}

constexpr ScreenField Item(ParameterNumber p, std::uint8_t index1, ItemKind kind, MessageNumber label,
                           std::uint8_t row, std::uint8_t label_column, std::uint8_t column,
                           std::uint8_t width, std::span<const std::uint16_t> texts = {}) {
  return {.parameter = p, .index1 = index1, .kind = kind, .label = label, .label_row = row,
          .label_column = label_column, .row = row, .column = column, .width = width, .texts = texts};
}

// A number inside its label: the value ends one blank before the end of
// the label's first run of blanks, so the unit follows it.
constexpr std::size_t GapEnd(std::string_view text) {
  const std::size_t gap = text.find("  ");
  if (gap == std::string_view::npos) return text.size() + 1;
  const std::size_t end = text.find_first_not_of(' ', gap);
  return end == std::string_view::npos ? text.size() : end;
}
constexpr ScreenField Unit(ParameterNumber p, std::uint8_t index1, ItemKind kind, MessageNumber label,
                           std::uint8_t row, std::uint8_t label_column, std::uint8_t width = 3) {
  return Item(p, index1, kind, label, row, label_column,
              static_cast<std::uint8_t>(label_column + GapEnd(TextTableEntry(label)) - 1 - width), width);
}

constexpr ScreenField With(ScreenField f, ScreenRule shown) {
  f.shown = shown;
  return f;
}
constexpr ScreenField Locked(ScreenField f) {
  f.flags = 0x08;
  return f;
}
constexpr ScreenField KeyColumn(ScreenField f, ValueFilter filter) {
  f.source = ChoiceSource::KeyFunctions;
  f.filter = filter;
  return f;
}

// ---- Value texts
inline constexpr std::uint16_t kDisabledEnabled[] = {314, 315};
inline constexpr std::uint16_t kNoYesLower[] = {371, 370};         // "no", "yes"
inline constexpr std::uint16_t kNoYes[] = {409, 410};              // "No", "Yes"
inline constexpr std::uint16_t kSinad[] = {317, 318, 319, 320};
inline constexpr std::uint16_t kDefaultLastSelected[] = {312, 313};
inline constexpr std::uint16_t kDefaultLastUsed[] = {312, 316};
inline constexpr std::uint16_t kSearching[] = {314, 1016, 1015, 1017};
inline constexpr std::uint16_t kSelcall[] = {691, 692, 693, 694};
inline constexpr std::uint16_t kSwitchOnFunction[] = {695, 696, 697, 698};
inline constexpr std::uint16_t kAnalogueEncryption[] = {691, 1044, 1045};
inline constexpr std::uint16_t kMascAlgorithm[] = {1049, 1048};     // "Home Office", "standard"
inline constexpr std::uint16_t kMenuValues[] = {468, 469, 470, 471, 472, 473, 474, 475,
                                                476, 477, 478, 479, 480, 481, 1100};
inline constexpr std::uint16_t kReleaseTimer[] = {349, 350};
inline constexpr std::uint16_t kFistMicSpeaker[] = {352, 354};
inline constexpr std::uint16_t kVaSpeaker[] = {352, 353};
inline constexpr std::uint16_t kAntenna[] = {355, 356, 357};
inline constexpr std::uint16_t kBeaconChannel[] = {1086, 1087};
inline constexpr std::uint16_t kGroupDelayAction[] = {1148, 1149, 1150};
inline constexpr std::uint16_t kSwitchOnMode[] = {1063, 1064, 1065};
inline constexpr std::uint16_t kNoYesLastUsed[] = {409, 410, 316};
inline constexpr std::uint16_t kAlarmMessages[] = {316, 1138, 1139};  // "last used", "1", "2"
inline constexpr std::uint16_t kSearchThreshold[] = {632, 633, 634, 635};
inline constexpr std::uint16_t kPauseTimer[] = {719,  1193, 1194, 1195, 1196, 1197, 1198, 1199, 1200, 1201,
                                                1202, 1184, 1185, 1186, 1187, 1188, 1189, 1190, 1191, 1192};
inline constexpr std::uint16_t kSearchType[] = {636, 637};
inline constexpr std::uint16_t kTxChannel[] = {638, 639, 640, 641, 642, 643};
inline constexpr std::uint16_t kAlarmChannelNotPaused[] = {638, 639, 640, 641, 642};
inline constexpr std::uint16_t kPrSearching[] = {644, 645};
inline constexpr std::uint16_t kDualWatchMode[] = {653, 654};
inline constexpr std::uint16_t kIndicators[] = {834, 835, 836, 837, 838, 839, 840, 841,
                                                842, 843, 844, 845, 846, 847, 848, 849};
// Power levels: indices whose names the hardware code chooses (the screen
// replaces these placeholders when it is built).
inline constexpr std::uint16_t kPowerLevelPlaceholder[] = {321, 322, 323, 324};

// Hardware System Data, by field value.
inline constexpr std::uint16_t kModelNames[] = {1035, 1036, 505,  1070, 1071, 1075, 1091, 1092,
                                                45,   1095, 1037, 1159, 1175, 1182, 1183};
inline constexpr std::uint16_t kMarketNames[] = {545, 448, 449, 594, 595, 596, 597, 794,
                                                 800, 807, 903, 904, 905, 933, 1074};
inline constexpr std::uint16_t kPowerNames[] = {547, 548};
inline constexpr std::uint16_t kCaseNames[] = {550, 551, 552, 553, 554, 555, 1033, 1034, 1072};
inline constexpr std::uint16_t kLabellingNames[] = {557, 558, 559, 560};
inline constexpr std::uint16_t kMajorOptionNames[] = {562,  563,  564,  565,  566,  567,  1039,
                                                      1040, kNoValueText, kNoValueText, kNoValueText,
                                                      1176, 1177, 1204, 1205, 1206, 1207, kNoValueText, 1208};
inline constexpr std::uint16_t kProgrammingNames[] = {569, 570};
inline constexpr std::uint16_t kBandNames[] = {1094, 573, 574, 576, 577, 575, 1174};
inline constexpr std::uint16_t kSpacingNames[] = {579, 580, 581};
inline constexpr std::uint16_t kReferenceNames[] = {583, 585, 584, 586};
inline constexpr std::uint16_t kSafetyNames[] = {588, 589, 590};
inline constexpr std::uint16_t kLcdNames[] = {592, 593};

// The key function lists: "none", the named functions in alphabetical
// order, "#", "*", "0".."9"; the edit mode column only moves and types.
inline constexpr std::uint16_t kKeyFunctionTexts[] = {
    411, 414, 465, 458, 459, 461, 451, 421, 420, 419, 431, 442, 445, 427, 444, 466, 467, 438,
    453, 452, 435, 422, 439, 428, 441, 446, 455, 440, 429, 454, 447, 456, 423, 424, 457, 416,
    415, 418, 412, 413, 436, 426, 450, 417, 460, 430, 462, 463, 432, 443, 464, 434, 433, 437,
    489, 490, 491, 492, 493, 494, 495, 496, 497, 498, 499, 500};
inline constexpr std::uint16_t kEditModeTexts[] = {411, 439, 440, 489, 490, 491, 492, 493,
                                                   494, 495, 496, 497, 498, 499, 500};

}  // namespace kvx::general

namespace kvx::general {

// Row rules and choice filters of the screens (general_screens.cpp).
bool ChannelIdentitiesShown(int screen);  // selcall encodes
bool AlarmShown(int screen);              // selcall encodes or analogue encryption on
bool SearchingShown(int screen);          // searching (132) on
bool DualWatchShown(int screen);          // dual watch (133) is 1
bool KeyFunctionOffered(std::int32_t code);

using K = ItemKind;

// 0: twenty lines of notes.
constexpr auto NotesFields() {
  std::array<ScreenField, kNotesLines> rows{};
  for (int line = 0; line < kNotesLines; ++line) {
    rows[static_cast<std::size_t>(line)] = {.parameter = kNotesLineField, .kind = K::Custom,
                                            .row = static_cast<std::uint8_t>(line), .column = 0,
                                            .width = kNotesLineLength};
  }
  return rows;
}
inline constexpr auto kNotesFields = NotesFields();

// 1: the hardware code and its fields (index1 is the field number).
inline constexpr std::uint8_t kHwColumn = 28;
inline constexpr ScreenField kHardwareFields[] = {
    Locked(Item(kParamHardwareCode, 0, K::Display, 543, 1, 2, kHwColumn, 16)),
    Item(kParamHardwareCode, 10, K::Choice, 1038, 3, 2, kHwColumn, 45, kModelNames),
    Item(kParamHardwareCode, 0, K::Choice, 544, 4, 2, kHwColumn, 45, kMarketNames),
    Item(kParamHardwareCode, 1, K::Choice, 546, 5, 2, kHwColumn, 45, kPowerNames),
    Item(kParamHardwareCode, 2, K::Choice, 549, 6, 2, kHwColumn, 45, kCaseNames),
    Item(kParamHardwareCode, 3, K::Choice, 556, 7, 2, kHwColumn, 45, kLabellingNames),
    Item(kParamHardwareCode, 4, K::Choice, 561, 8, 2, kHwColumn, 45, kMajorOptionNames),
    Item(kParamHardwareCode, 5, K::Choice, 568, 9, 2, kHwColumn, 45, kProgrammingNames),
    Item(kParamHardwareCode, 7, K::Choice, 571, 10, 2, kHwColumn, 45, kBandNames),
    Item(kParamHardwareCode, 6, K::Choice, 578, 11, 2, kHwColumn, 45, kSpacingNames),
    Item(kParamHardwareCode, 8, K::Choice, 582, 12, 2, kHwColumn, 45, kReferenceNames),
    Item(kParamHardwareCode, 9, K::Choice, 587, 13, 2, kHwColumn, 45, kSafetyNames),
    Item(kParamHardwareCode, 12, K::Choice, 591, 14, 2, kHwColumn, 45, kLcdNames),
};
// Items of kHardwareFields.
inline constexpr int kHwCodeItem = 0;

// 2: Software System Data, two columns.
inline constexpr std::uint8_t kSwLeft = 1, kSwLeftValue = 22, kSwRight = 42, kSwRightValue = 66;
inline constexpr ScreenField kSoftwareFields[] = {
    Head(669, 0, kSwLeft),
    Item(kParamBankCount, 0, K::Byte, 672, 1, kSwLeft, kSwLeftValue, 3),
    Item(kParamSearching, 0, K::Choice, 674, 2, kSwLeft, kSwLeftValue, 17, kSearching),
    Item(kParamDualWatch, 0, K::Toggle, 676, 3, kSwLeft, kSwLeftValue, 8, kDisabledEnabled),
    Item(kParamSelcall, 0, K::Choice, 677, 4, kSwLeft, kSwLeftValue, 17, kSelcall),
    With(Item(kParamChannelIdentities, 0, K::Toggle, 679, 5, kSwLeft, kSwLeftValue, 8, kDisabledEnabled), ChannelIdentitiesShown),
    Item(kParamDtmf, 0, K::Toggle, 680, 6, kSwLeft, kSwLeftValue, 8, kDisabledEnabled),
    With(Item(kParamAlarm, 0, K::Toggle, 686, 7, kSwLeft, kSwLeftValue, 8, kDisabledEnabled), AlarmShown),
    Item(kParamMaxChannels, 0, K::Word, 359, 8, kSwLeft, kSwLeftValue, 5),
    Item(kParamMaxSearchGroups, 0, K::Byte, 1093, 9, kSwLeft, kSwLeftValue, 3),
    Item(kParamAnalogueEncryption, 0, K::Custom, 1043, 10, kSwLeft, kSwLeftValue, 10, kAnalogueEncryption),
    Item(kParamAnalogueEncryption, 0, K::Custom, 1050, 11, kSwLeft, kSwLeftValue, 3, kNoYesLower),
    Item(kParamDigitalEncryption, 0, K::Toggle, 1099, 12, kSwLeft, kSwLeftValue, 8, kDisabledEnabled),
    Head(671, 0, kSwRight),
    Item(50, 0, K::Text, 673, 1, kSwRight, kSwRightValue, 8),
    Item(kParamRadioSerialNumber, 0, K::Text, 675, 2, kSwRight, kSwRightValue, 8),
    Head(678, 3, kSwRight),
    Item(188, 0, K::Text, 673, 4, kSwRight, kSwRightValue, 8),
    Item(189, 0, K::Text, 675, 5, kSwRight, kSwRightValue, 8),
    Item(52, 0, K::Byte, 358, 7, kSwRight, kSwRightValue, 3),
    Item(kNoParameterField, 0, K::Display, 681, 8, kSwRight, kSwRightValue, 11),
    Item(151, 1, K::Custom, 1046, 9, kSwRight, kSwRightValue, 3),
    Item(151, 1, K::Custom, 1047, 10, kSwRight, kSwRightValue, 11, kMascAlgorithm),
    Head(682, 14, kSwLeft),
    Item(kParamSwitchOnFunction, 0, K::Choice, 684, 15, kSwLeft, kSwLeftValue, 20, kSwitchOnFunction),
    Item(kParamPackageNumber, 0, K::Text, 683, 17, kSwLeft, kSwLeftValue, 8),
    Head(685, 17, kSwLeftValue + 10),
    Locked(Item(kParamProgrammerSerial, 0, K::Text, 687, 18, kSwLeft, kSwLeftValue + 20, 12)),
    Head(675, 18, kSwLeftValue + 6),
};
// Items of kSoftwareFields the screen looks after itself.
inline constexpr int kSwBanks = 1, kSwSearching = 2, kSwDualWatch = 3, kSwSelcall = 4, kSwDtmf = 6,
                     kSwAlarm = 7, kSwMaxChannels = 8, kSwAnalogue = 10, kSwSecureOnly = 11,
                     kSwMaxBanks = 19, kSwPartNo = 20, kSwMascVersion = 21, kSwMascAlgorithm = 22,
                     kSwPackage = 25;

// 3: password and its prompts.
inline constexpr ScreenField kPasswordFields[] = {
    Head(1054, 0, 2),
    Item(185, 0, K::Text, 688, 2, 2, 26, 4),
    Item(310, 0, K::Text, 749, 3, 2, 26, 12),
    Item(136, 0, K::Toggle, 1055, 4, 2, 26, 3, kNoYesLower),
    Item(151, 0, K::Byte, 1056, 5, 2, 26, 3),
    Item(313, 0, K::Text, 1058, 7, 2, 26, 12),
    Item(311, 0, K::Text, 750, 8, 2, 26, 12),
    Item(312, 0, K::Text, 1059, 9, 2, 26, 12),
    Item(322, 0, K::Text, 1060, 10, 2, 26, 12),
};
inline constexpr int kPasswordItem = 1;

// A soft key: its label and its three columns.
inline constexpr std::uint8_t kKeyNormal = 20, kKeyFunction = 40, kKeyEditMode = 60;
constexpr void AddKey(ScreenField* out, ParameterNumber p, MessageNumber label, std::uint8_t row) {
  out[0] = KeyColumn(Item(p, 0, K::Choice, label, row, 1, kKeyNormal, 18, kKeyFunctionTexts), KeyFunctionOffered);
  out[1] = KeyColumn(Item(p, 1, K::Choice, kNoLabel, row, 0, kKeyFunction, 18, kKeyFunctionTexts),
                     KeyFunctionOffered);
  out[2] = KeyColumn(Item(p, 2, K::Choice, kNoLabel, row, 0, kKeyEditMode, 16, kEditModeTexts), KeyFunctionOffered);
}
constexpr void AddKeyHeadings(ScreenField* out, std::uint8_t row) {
  out[0] = Head(390, row, 1);  // "KEYS           Normal"
  out[1] = Head(392, row, kKeyFunction);
  out[2] = Head(393, row, kKeyEditMode);
}

// 4: Key Functions.
constexpr auto KeyFunctionFields() {
  std::array<ScreenField, 8 + 3 + 27 + 4> rows{};
  ScreenField* r = rows.data();
  *r++ = Head(387, 0, 1);  // ROTARY CONTROL FUNCTION
  *r++ = Item(kParamFlagBits, 1, K::Toggle, 1097, 1, 1, 24, 8, kDisabledEnabled);
  *r++ = Item(kParamRotaryControl, 0, K::Choice, 482, 2, 1, 24, 17, kMenuValues);
  *r++ = Item(kParamFlagBits, 3, K::Toggle, 1158, 3, 1, 24, 8, kDisabledEnabled);
  *r++ = Head(388, 0, 44);  // PTT FUNCTIONS
  *r++ = Item(kParamOpenChannelWithPtt, 0, K::Toggle, 389, 1, 44, 70, 3, kNoYes);
  *r++ = Head(395, 2, 44);  // KEY PRESS DURATIONS
  *r++ = Unit(107, 0, K::Byte, 396, 3, 44);
  AddKeyHeadings(r, 5);
  r += 3;
  for (int k = 0; k < 9; ++k, r += 3)
    AddKey(r, static_cast<ParameterNumber>(153 + k), static_cast<MessageNumber>(399 + k),
           static_cast<std::uint8_t>(6 + k));
  *r++ = Unit(77, 0, K::Byte, 1051, 16, 1);
  *r++ = Unit(108, 0, K::Byte, 397, 17, 1);
  *r++ = Unit(109, 0, K::Byte, 398, 18, 1);
  *r = Unit(79, 0, K::Byte, 1052, 19, 1);
  return rows;
}
inline constexpr auto kKeyFunctionFields = KeyFunctionFields();

// 5: Keypad soft keys 10..21.
constexpr auto KeypadFields() {
  std::array<ScreenField, 3 + 12 * 3> rows{};
  AddKeyHeadings(rows.data(), 1);
  for (int k = 0; k < 12; ++k)
    AddKey(rows.data() + 3 + 3 * k, static_cast<ParameterNumber>(162 + k), static_cast<MessageNumber>(518 + k),
           static_cast<std::uint8_t>(3 + k));
  return rows;
}
inline constexpr auto kKeypadFields = KeypadFields();

// 6: fist mic soft keys 22..29 and the vehicle adapter functions.
constexpr auto FistMicFields() {
  std::array<ScreenField, 3 + 8 * 3 + 1 + 3 * 3> rows{};
  ScreenField* r = rows.data();
  AddKeyHeadings(r, 1);
  r += 3;
  for (int k = 0; k < 8; ++k, r += 3)
    AddKey(r, static_cast<ParameterNumber>(174 + k), static_cast<MessageNumber>(530 + k),
           static_cast<std::uint8_t>(3 + k));
  *r++ = Head(394, 12, 1);  // Vehicle Adapter Functions
  for (int k = 0; k < 3; ++k, r += 3)
    AddKey(r, static_cast<ParameterNumber>(339 + k), static_cast<MessageNumber>(538 + k),
           static_cast<std::uint8_t>(14 + k));
  return rows;
}
inline constexpr auto kFistMicFields = FistMicFields();

// 7: the thirteen menu slots with their texts, and the menu timeout.
constexpr auto MenuFields() {
  std::array<ScreenField, 2 + 13 * 2 + 2> rows{};
  ScreenField* r = rows.data();
  *r++ = Head(598, 0, 2);
  *r++ = Head(600, 0, 36);
  for (int k = 0; k < 13; ++k) {
    const auto row = static_cast<std::uint8_t>(2 + k);
    *r++ = Item(static_cast<ParameterNumber>(111 + k), 0, K::Choice, static_cast<MessageNumber>(601 + k), row, 2,
                14, 17, kMenuValues);
    *r++ = Item(static_cast<ParameterNumber>(206 + k), 0, K::Text, kNoLabel, row, 0, 36, 12);
  }
  *r++ = Head(614, 16, 2);
  *r = Unit(124, 0, K::Byte, 615, 17, 2);
  return rows;
}
inline constexpr auto kMenuFields = MenuFields();

}  // namespace kvx::general

namespace kvx::general {

// 8: analogue encryption.
inline constexpr std::uint8_t kAeValue = 28, kAeRight = 44, kAeRightValue = 60;
inline constexpr ScreenField kAnalogueFields[] = {
    Head(502, 0, 1),
    Item(316, 0, K::Byte, 503, 1, 1, kAeValue, 3),
    Item(317, 0, K::Text, 506, 2, 1, kAeValue, 12),
    Item(317, 1, K::Text, 513, 3, 1, kAeValue, 12),
    Item(317, 2, K::Text, 507, 4, 1, kAeValue, 12),
    Head(508, 5, 1),
    Item(kParamBeaconOperation, 0, K::Toggle, 511, 6, 1, kAeValue, 8, kDisabledEnabled),
    Item(kParamBeaconChannel, 0, K::Toggle, 1085, 7, 1, kAeValue, 7, kBeaconChannel),
    Unit(323, 0, K::Byte, 751, 8, 1),
    Unit(324, 0, K::Byte, 752, 9, 1),
    Head(754, 10, 1),
    Item(142, 0, K::Toggle, 172, 11, 1, kAeValue, 8, kDisabledEnabled),
    Item(kParamFlagBits, 2, K::Toggle, 1098, 12, 1, kAeValue, 8, kDisabledEnabled),
    Item(325, 0, K::Choice, 756, 13, 1, kAeValue, 9, kSwitchOnMode),
    Head(1106, 14, 1),
    Item(150, 0, K::Choice, 1090, 15, 1, kAeValue, 9, kAlarmMessages),
    Head(1147, 16, 1),
    Item(342, 0, K::Choice, 1151, 17, 1, kAeValue, 6, kGroupDelayAction),
    Item(343, 0, K::Byte, 1152, 18, 1, 8, 3),
    Item(345, 0, K::Byte, 1154, 18, 14, 21, 3),
    Item(344, 0, K::Byte, 1153, 19, 1, 8, 3),
    Item(346, 0, K::Byte, 1155, 19, 14, 21, 3),
    Head(1061, 0, kAeRight),
    Item(326, 0, K::Text, 514, 1, kAeRight, kAeRightValue, 12),
    Item(327, 0, K::Text, 510, 2, kAeRight, kAeRightValue, 12),
    Item(328, 0, K::Text, 512, 3, kAeRight, kAeRightValue, 12),
    Item(329, 0, K::Text, 515, 4, kAeRight, kAeRightValue, 12),
    Item(330, 0, K::Text, 509, 5, kAeRight, kAeRightValue, 12),
    Item(331, 0, K::Text, 501, 6, kAeRight, kAeRightValue, 12),
    Item(332, 0, K::Text, 753, 7, kAeRight, kAeRightValue, 12),
    Item(333, 0, K::Text, 755, 8, kAeRight, kAeRightValue, 12),
    Item(334, 0, K::Text, 1008, 9, kAeRight, kAeRightValue, 12),
    Item(335, 0, K::Text, 1057, 10, kAeRight, kAeRightValue, 12),
    Item(336, 0, K::Text, 1062, 11, kAeRight, kAeRightValue, 12),
    Head(1180, 13, kAeRight),
    Item(kParamVogadSetting, 0, K::Choice, 1181, 14, kAeRight, kAeRightValue + 3, 9, kNoYesLastUsed),  // its label is wider
};

// 9: digital encryption.
inline constexpr std::uint8_t kDeValue = 28, kDeRight = 42, kDeRightValue = 62;
inline constexpr ScreenField kDigitalFields[] = {
    Head(1126, 0, 1),
    Item(220, 0, K::Toggle, 1108, 1, 1, kDeValue, 8, kDisabledEnabled),
    Item(221, 0, K::Toggle, 1110, 2, 1, kDeValue, 8, kDisabledEnabled),
    Item(222, 0, K::Toggle, 1112, 3, 1, kDeValue, 8, kDisabledEnabled),
    Item(223, 0, K::Toggle, 1114, 4, 1, kDeValue, 8, kDisabledEnabled),
    Item(229, 0, K::Toggle, 1116, 5, 1, kDeValue, 8, kDisabledEnabled),
    Item(230, 0, K::Toggle, 1118, 6, 1, kDeValue, 8, kDisabledEnabled),
    Unit(225, 0, K::Byte, 1129, 7, 1),
    Unit(226, 0, K::Byte, 1131, 8, 1),
    Item(kParamMinimumVolume, 0, K::Byte, 1134, 9, 1, kDeValue, 3),
    Item(kParamMaximumVolume, 0, K::Byte, 1136, 10, 1, kDeValue, 3),
    Head(1121, 11, 1),
    Item(325, 0, K::Choice, 1124, 12, 1, kDeValue, 9, kSwitchOnMode),
    Item(150, 0, K::Choice, 1125, 13, 1, kDeValue, 9, kAlarmMessages),
    Item(kParamBeaconChannel, 0, K::Toggle, 1127, 14, 1, kDeValue, 8, kDisabledEnabled),
    Unit(142, 0, K::Byte, 1128, 15, 1),
    Item(316, 0, K::Byte, 1130, 16, 1, kDeValue, 3),
    Item(kParamBeaconOperation, 0, K::Toggle, 1132, 17, 1, kDeValue, 8, kDisabledEnabled),
    Item(323, 0, K::Byte, 1133, 18, 1, kDeValue, 3),
    Unit(324, 0, K::Byte, 1135, 19, 1),
    Head(1107, 0, kDeRight),
    Item(328, 0, K::Text, 1109, 1, kDeRight, kDeRightValue, 12),
    Item(329, 0, K::Text, 1111, 2, kDeRight, kDeRightValue, 12),
    Item(330, 0, K::Text, 1113, 3, kDeRight, kDeRightValue, 12),
    Item(331, 0, K::Text, 1115, 4, kDeRight, kDeRightValue, 12),
    Item(332, 0, K::Text, 1117, 5, kDeRight, kDeRightValue, 12),
    Item(333, 0, K::Text, 1119, 6, kDeRight, kDeRightValue, 12),
    Item(334, 0, K::Text, 1120, 7, kDeRight, kDeRightValue, 12),
    Item(335, 0, K::Text, 1122, 8, kDeRight, kDeRightValue, 12),
    Item(336, 0, K::Text, 1123, 9, kDeRight, kDeRightValue, 12),
};

// 40: general transceiver data #1, in the order the cursor takes.
inline constexpr std::uint8_t kG1Value = 26, kG1Right = 42, kG1RightValue = 64;
inline constexpr ScreenField kGeneral1Fields[] = {
    Head(284, 0, 1),
    Head(296, 0, kG1Right),
    Item(58, 0, K::Toggle, 283, 1, 1, kG1Value, 13, kDefaultLastSelected),
    Item(71, 0, K::Toggle, 297, 1, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Item(59, 0, K::Toggle, 285, 2, 1, kG1Value, 8, kDisabledEnabled),
    Item(72, 0, K::Toggle, 298, 2, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Item(60, 0, K::Toggle, 286, 3, 1, kG1Value, 9, kDefaultLastUsed),
    Item(73, 0, K::Toggle, 299, 3, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Item(74, 0, K::Toggle, 300, 4, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Item(75, 0, K::Toggle, 301, 5, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Item(76, 0, K::Toggle, 302, 6, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Item(78, 0, K::Toggle, 303, 7, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Head(287, 5, 1),
    Unit(61, 0, K::Byte, 288, 6, 1),
    Item(kParamFlagBits, 4, K::Toggle, 1157, 8, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Head(289, 8, 1),
    Item(kParamLowSquelch, 0, K::Choice, 290, 9, 1, kG1Value, 10, kSinad),
    Item(kParamHighSquelch, 0, K::Choice, 292, 10, 1, kG1Value, 10, kSinad),
    Item(kParamFlagBits, 0, K::Toggle, 1096, 11, 1, kG1Value, 8, kDisabledEnabled),
    Head(306, 10, kG1Right),
    Item(kParamMinimumSpeech, 0, K::Byte, 307, 11, kG1Right, kG1RightValue, 3),
    Item(kParamMaximumSpeech, 0, K::Byte, 308, 12, kG1Right, kG1RightValue, 3),
    Head(293, 13, 1),
    Item(kParamLowPowerLevel, 0, K::Choice, 294, 14, 1, kG1Value, 5, kPowerLevelPlaceholder),
    Item(kParamMinimumAlert, 0, K::Byte, 310, 13, kG1Right, kG1RightValue, 3),
    Item(kParamHighPowerLevel, 0, K::Choice, 295, 15, 1, kG1Value, 5, kPowerLevelPlaceholder),
    Item(kParamMaximumAlert, 0, K::Byte, 309, 14, kG1Right, kG1RightValue, 3),
};
inline constexpr int kG1LowPower = 23, kG1HighPower = 25;

// 41: general transceiver data #2.
inline constexpr std::uint8_t kG2Right = 42, kG2RightValue = 60;
inline constexpr ScreenField kGeneral2Fields[] = {
    Head(311, 0, 1),
    Head(337, 0, kG2Right),
    Unit(kParamTransmissionPeriod, 0, K::Byte, 326, 1, 1),
    Unit(151, 0, K::Byte, 338, 1, kG2Right),
    Unit(64, 0, K::Byte, 327, 2, 1),
    Unit(152, 0, K::Byte, 339, 2, kG2Right),
    Unit(kParamTransmissionWarning, 0, K::Byte, 328, 3, 1),
    Item(65, 0, K::Toggle, 348, 4, 1, 23, 23, kReleaseTimer),
    Head(329, 6, 1),
    Head(340, 6, kG2Right),
    Unit(86, 0, K::Byte, 331, 7, 1),
    Item(90, 0, K::Toggle, 341, 7, kG2Right, kG2RightValue, 15, kVaSpeaker),
    Item(85, 0, K::Toggle, 330, 8, 1, 28, 3, kNoYesLower),
    Item(89, 0, K::Toggle, 342, 8, kG2Right, kG2RightValue, 8, kFistMicSpeaker),
    Unit(87, 0, K::Byte, 332, 9, 1),
    Unit(88, 0, K::Byte, 333, 10, 1),
    Head(343, 10, kG2Right),
    Item(91, 0, K::Choice, 344, 11, kG2Right, kG2RightValue, 15, kAntenna),
    Head(334, 12, 1),
    Item(56, 0, K::Toggle, 335, 13, 1, 28, 3, kNoYesLower),
    Item(57, 0, K::Toggle, 336, 14, 1, 28, 3, kNoYesLower),
    Head(345, 13, kG2Right),
    Unit(84, 0, K::Byte, 346, 14, kG2Right),
};

// 55: searching and dual watch; each half shown while its feature is on.
inline constexpr std::uint8_t kSdValue = 32;
inline constexpr ScreenField kSearchDualWatchFields[] = {
    Head(617, 0, 1),
    With(Item(284, 0, K::Choice, 619, 1, 1, kSdValue, 17, kSearchThreshold), SearchingShown),
    With(Item(kParamSearchPauseTimer, 0, K::Choice, 620, 2, 1, kSdValue, 18, kPauseTimer), SearchingShown),
    With(Item(286, 0, K::Byte, 621, 3, 1, kSdValue, 3), SearchingShown),
    With(Item(287, 0, K::Toggle, 622, 4, 1, kSdValue, 34, kSearchType), SearchingShown),
    With(Item(288, 0, K::Choice, 623, 5, 1, kSdValue, 45, kTxChannel), SearchingShown),
    With(Item(289, 0, K::Toggle, 624, 6, 1, kSdValue, 27, kPrSearching), SearchingShown),
    With(Item(290, 0, K::Choice, 625, 7, 1, kSdValue, 36, kAlarmChannelNotPaused), SearchingShown),
    With(Item(293, 0, K::Toggle, 628, 8, 1, kSdValue, 3, kNoYes), SearchingShown),
    Head(618, 10, 1),
    With(Item(302, 0, K::Toggle, 1101, 11, 1, kSdValue, 3, kNoYesLower), DualWatchShown),
    With(Item(kParamDualWatchMode, 0, K::Toggle, 629, 12, 1, kSdValue, 33, kDualWatchMode), DualWatchShown),
    With(Unit(299, 0, K::Byte, 630, 13, 1), DualWatchShown),
    With(Unit(kParamDualWatchPauseTimer, 0, K::Byte, 631, 14, 1), DualWatchShown),
};
inline constexpr int kSdSearchHeading = 0, kSdDualWatchHeading = 9;

// 60: display texts and flags.
inline constexpr std::uint8_t kDfValue = 27, kDfRight = 40, kDfRightValue = 66;
inline constexpr ScreenField kDisplayFields[] = {
    Head(825, 0, 1),
    Head(827, 0, kDfRight),
    Item(196, 0, K::Text, 806, 1, 1, kDfValue, 12),
    Item(183, 0, K::Text, 818, 1, kDfRight, kDfRightValue, 4),
    Item(182, 0, K::Text, 852, 2, kDfRight, kDfRightValue, 4),
    Item(198, 0, K::Text, 808, 2, 1, kDfValue, 12),
    Item(192, 0, K::Text, 819, 3, kDfRight, kDfRightValue, 10),
    Item(200, 0, K::Text, 809, 3, 1, kDfValue, 12),
    Item(147, 0, K::Text, 820, 4, kDfRight, kDfRightValue, 2),
    Item(201, 0, K::Text, 810, 4, 1, kDfValue, 12),
    Item(148, 0, K::Text, 821, 5, kDfRight, kDfRightValue, 2),
    Item(202, 0, K::Text, 811, 5, 1, kDfValue, 12),
    Item(184, 0, K::Text, 822, 6, kDfRight, kDfRightValue, 4),
    Item(203, 0, K::Text, 812, 6, 1, kDfValue, 12),
    Item(199, 0, K::Text, 851, 7, 1, kDfValue, 12),
    With(Item(338, 0, K::Text, 1102, 8, 1, kDfValue, 12), DualWatchShown),
    Head(830, 8, kDfRight),
    Item(358, 0, K::Toggle, 831, 9, kDfRight, kDfRightValue, 3, kNoYesLower),
    Item(193, 0, K::Text, 832, 10, kDfRight, kDfRightValue, 10),
    Item(357, 0, K::Text, 1103, 9, 1, kDfValue, 12),
    Head(833, 11, 1),
    Item(204, 0, K::Text, 824, 12, 1, kDfValue, 12),
    Head(826, 14, 1),
    Item(kParamFirstDisplayFlag, 0, K::Choice, 813, 15, 1, 10, 22, kIndicators),
    Item(126, 0, K::Choice, 814, 16, 1, 10, 22, kIndicators),
    Item(127, 0, K::Choice, 815, 17, 1, 10, 22, kIndicators),
    Item(128, 0, K::Choice, 816, 18, 1, 10, 22, kIndicators),
    Item(kParamLastDisplayFlag, 0, K::Choice, 817, 19, 1, 10, 22, kIndicators),
    Head(823, 14, 36),
    Item(152, 0, K::Byte, 828, 15, 36, 56, 3),
    Item(354, 0, K::Choice, 829, 16, 36, 56, 22, kIndicators),
};

}  // namespace kvx::general
