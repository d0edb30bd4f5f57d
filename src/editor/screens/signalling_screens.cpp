#include "editor/screens/signalling_screens.h"

#include <array>

#include "editor/features.h"
#include "editor/numbers.h"

namespace kvx {

namespace {

namespace param = editor::param;

constexpr ParameterNumber kSend1Record = 247, kSend2Record = 248, kAlarmRecord = 249,
                          kTranspondRecord = 250, kAutoInterrogateRecord = 251,
                          kPttOnRecord = 252, kPttOffRecord = 253;
constexpr ParameterNumber kNoRecord = kNoParameterField;

// The encode records of screens 43..46, in their columns.
constexpr std::array<std::array<ParameterNumber, 2>, 4> kEncodeScreenRecords{{
    {kSend1Record, kSend2Record},
    {kAlarmRecord, kTranspondRecord},
    {kPttOnRecord, kPttOffRecord},
    {kAutoInterrogateRecord, kNoRecord},
}};
constexpr int kFirstEncodeScreen = 43;
constexpr int kFirstDecodeScreen = 48;
constexpr int kDecodeRecordsPerScreen = 2;

}  // namespace

bool SelcallOn(int) { return ParameterByte(param::kSelcall) != 0; }

bool EncodeRecordInUse(ParameterNumber record) {
  switch (record) {
    case kSend1Record: return SoftKeyHolds(editor::kKeySend1);
    case kSend2Record: return SoftKeyHolds(editor::kKeySend2);
    case kAlarmRecord: return ParameterByte(param::kAlarm) != 0;
    case kTranspondRecord:
    case kAutoInterrogateRecord: return SelcallDecodes();
    default: return record == kPttOnRecord || record == kPttOffRecord;
  }
}

bool SelcallEncodeScreenAvailable(int screen) {
  const int k = screen - kFirstEncodeScreen;
  if (!SelcallEncodes() || k < 0 || k >= static_cast<int>(kEncodeScreenRecords.size())) return false;
  for (ParameterNumber record : kEncodeScreenRecords[static_cast<std::size_t>(k)]) {
    if (record != kNoRecord && EncodeRecordInUse(record)) return true;
  }
  return false;
}

bool ChannelIdentitiesOn(int) { return ParameterByte(param::kChannelIdentities) == 1; }

// A decode record at or beyond "Max. decode idents" is hidden, so a screen
// whose first record is below the limit shows at least that record's column.
bool SelcallDecodeScreenAvailable(int screen) {
  const int first_record = (screen - kFirstDecodeScreen) * kDecodeRecordsPerScreen;
  return SelcallDecodes() && first_record >= 0 && first_record < ParameterByte(param::kMaxDecodeIdents);
}

bool AlarmDecodeOptionsAvailable(int) { return SelcallDecodes() || ParameterByte(param::kAlarm) != 0; }

bool UserToneSetAvailable(int) {
  for (ParameterNumber p : {param::kEncodeSystem1, param::kEncodeSystem2, param::kDecodeSystem}) {
    if (ParameterByte(p) == editor::kUserDefinedToneSet) return true;
  }
  return false;
}

// Tone burst, CTCSS, DTMF and timed reset options: the screen is wanted when
// one of them can be used. Timed reset follows a selcall decode.
bool GeneralSignallingAvailable(int) {
  return CtcssFitted() || SelcallDecodes() || SoftKeyHolds(editor::kKeyToneburst) ||
         ParameterByte(param::kDtmf) != 0;
}

bool DtmfMenuAvailable(int) { return MenuSlotHolds(editor::kMenuDtmf); }
bool Send1MenuAvailable(int) { return MenuSlotHolds(editor::kMenuSend1); }
bool CtcssMenuAvailable(int) { return MenuSlotHolds(editor::kMenuCtcss); }

}  // namespace kvx
