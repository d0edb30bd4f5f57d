#include "editor/screens/channel_bank_screens.h"

#include "editor/features.h"
#include "editor/field_io.h"

namespace kvx {

bool ChannelDataAvailable(int screen) { return ScreenBankExists(screen); }

bool SearchGroupsAvailable(int screen) { return SearchingOn() && ScreenBankExists(screen); }

bool RotaryMenuAvailable(int screen) {
  return ParameterByte(kParamRotaryControl) == 1 && ScreenBankExists(screen);
}

bool DualWatchChannelsShown(int) { return DualWatchOn(); }

// The alarm channel is the channel an alarm goes to, and the channel a
// beacon of the encryption goes to when it is not the current one.
bool AlarmChannelShown(int) {
  if (ParameterByte(kParamAlarm) != 0) return true;
  return ParameterByte(kParamAnalogueEncryption) != 0 &&
         ParameterByte(kParamBeaconOperation) != 0 &&
         ParameterByte(kParamBeaconChannel) == 0;
}

int ChannelDataHook(ui::Form& form, int screen, ParameterNumber parameter, std::uint8_t index1,
                    std::uint16_t, std::uint8_t index3) {
  if (parameter == kNoParameterField) return kNotOnScreen;
  if (index1 != ScreenBank(screen) || index3 != 0) return kNotOnScreen;
  for (int item = 0; item < form.field_count(); ++item) {
    const ScreenField* row = RowOfItem(form, item);
    if (row && row->parameter == parameter) return item;
  }
  return kNotOnScreen;
}

}  // namespace kvx
