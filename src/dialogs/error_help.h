// Help topics of error codes: F1 inside the message box of such a code
// shows the paired topic.
#pragma once
#include <array>

#include "platform/result_codes.h"
#include "text/message_file.h"

namespace kvx {

struct ErrorHelpPair {
  Result code;
  HelpTopic topic;
};

// Searched in order; the pair with ResultOk ends the table.
inline constexpr std::array<ErrorHelpPair, 94> kErrorHelpTable{{
    {ErrFileAccessDenied, 9},
    {ErrPrinterPaperOut, 361},
    {ErrBadResponse, 49},
    {ErrNoResponse, 50},
    {ErrFrameRejected, 339},
    {ErrSoftwareRefused, 340},
    {ErrErasureNotConfirmed, 341},
    {ErrDownloadRefusedOther, 342},
    {ErrDownloadRefused, 343},
    {ErrDtmfDigitInvalid, 97},
    {ErrRotaryEntryInvalid, 146},
    {ErrNumberIsPriorityEntry, 166},
    {ErrSearchGroupNumberUsed, 167},
    {ErrNumberUsedByChannel, 168},
    {ErrSearchGroupEeprom, 169},
    {ErrIdentityTooManyTones, 234},
    {ErrDecodeToneInvalid, 235},
    {ErrDecodeDurationInvalid, 236},
    {ErrDecodeTooManyStatusDigits, 238},
    {ErrDecodeTooManyUserDigits, 237},
    {ErrDurationsMismatch, 240},
    {ErrEncodeToneInvalid, 288},
    {ErrEncodeDurationInvalid, 289},
    {ErrEncodeSystemInvalid, 290},
    {ErrEncodeDigitIncomplete, 298},
    {ErrInvalidIdentity, 299},
    {ErrEncodeTooManyStatusDigits, 238},
    {ErrEncodeTooManyTones, 300},
    {ErrToneNotInEncodeSystem, 303},
    {ErrIdentityStartsWithRepeat, 304},
    {ErrChannelNumberUsed, 317},
    {ErrNumberUsedByGroup, 316},
    {ErrAboveMaxBanks, 147},
    {ErrEepromOverfull, 241},
    {ErrVolumeLimits, 479},
    {ErrChannelNumberTwice, 244},
    {ErrChannelIsGroupNumber, 245},
    {ErrBankWithoutChannels, 246},
    {ErrBankAllLocked, 247},
    {ErrUserIdMenuMissing, 322},
    {ErrTransmissionTimers, 249},
    {ErrSpeechVolumes, 250},
    {ErrAlertVolumes, 250},
    {ErrGroupToneIsResetTone, 252},
    {ErrGroupTone, 251},
    {ErrRemoteResetTone, 251},
    {ErrIdentityTone, 253},
    {ErrIdentityDuration, 358},
    {ErrSendIdentityUndefined, 254},
    {ErrPowerToggleLevels, 255},
    {ErrSquelchToggleLevels, 256},
    {ErrCtcssDefeatConflict, 258},
    {ErrSelcCtcssDefeatConflict, 278},
    {ErrRotaryMenuMissing, 259},
    {ErrRotaryUnknown, 260},
    {ErrRotaryChannelLocked, 356},
    {ErrAlarmIdentityUnsent, 204},
    {ErrTranspondUnsent, 261},
    {ErrTranspondNotAcknowledged, 262},
    {ErrAutoInterrogateNotAcknowledged, 262},
    {ErrMessageLookupWithoutStatus, 263},
    {ErrTranspondUndefined, 323},
    {ErrDisableAcknowledged, 331},
    {ErrAutoInterrogateUndefined, 324},
    {ErrAlarmChannelMissing, 264},
    {ErrAlarmChannelNotSignalled, 320},
    {ErrAlarmChannelLocked, 119},
    {ErrAlarmNeverEnds, 266},
    {ErrAlarmWithoutReceive, 333},
    {ErrAlarmNotEndable, 333},
    {ErrSearchGroupsNested, 268},
    {ErrSearchEntryUnknown, 269},
    {ErrSearchGroupListsItself, 270},
    {ErrSearchListEmpty, 271},
    {ErrSearchEntryLocked, 355},
    {ErrSearchPauseWithoutKey, 272},
    {ErrSearchOptionWithoutKey, 273},
    {ErrDualWatch1Unknown, 274},
    {ErrDualWatchPauseWithoutKey, 275},
    {ErrDualWatch2Unknown, 274},
    {ErrDualWatch2Unused, 338},
    {ErrDualWatch2Missing, 318},
    {ErrChannelMenuMissing, 121},
    {ErrMenuSlotTwice, 276},
    {ErrSend1MenuWithoutKey, 319},
    {ErrDtmfMenuWithoutKey, 267},
    {ErrStatusMenuWithoutSending, 354},
    {ErrMenuWithoutEntries, 265},
    {ErrUserIdMenuWithoutDigits, 248},
    {ErrDisplayFlagWithoutKey, 277},
    {ErrBankMenuMissing, 335},
    {ErrDownloadNotPermitted, 353},
    {ErrScanKeyMissing, 484},
    {ResultOk, NoHelpTopic},
}};

// The topic paired with `code`, or NoHelpTopic.
constexpr HelpTopic ErrorHelpTopic(Result code) {
  for (const auto& pair : kErrorHelpTable) {
    if (pair.code == ResultOk) break;
    if (pair.code == code) return pair.topic;
  }
  return NoHelpTopic;
}

static_assert(kErrorHelpTable.back().code == ResultOk, "the table ends with ResultOk");
static_assert(ErrorHelpTopic(ErrFileAccessDenied) == 9 && ErrorHelpTopic(ErrScanKeyMissing) == 484);
static_assert(ErrorHelpTopic(ResultOk) == NoHelpTopic);

}  // namespace kvx
