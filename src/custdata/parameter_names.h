// The parameters the code names, each under one name for every layer
// (catalogue names in quotes). Where the code walks a run of parameters the
// run's ends are named after its members.
#pragma once
#include <cstdint>

namespace kvx {

// Name of a customer data value; used with index1 (8-bit), index2 (16-bit)
// and index3 (8-bit), 0 where a parameter does not use an index.
using ParameterNumber = std::int16_t;

// ---- Channel record: index1 bank, index2 channel of the bank
inline constexpr ParameterNumber kParamChannelNumber = 0;       // "No.", 10 bits
inline constexpr ParameterNumber kParamChannelName = 1;         // "Name", 12 characters
inline constexpr ParameterNumber kParamTransmitFrequency = 2;   // "TX" frequency code
inline constexpr ParameterNumber kParamReceiveFrequency = 3;    // "RX" frequency code
inline constexpr ParameterNumber kParamSelcallId = 4;           // "Selcall ID"
inline constexpr ParameterNumber kParamChannelMode = 5;         // "Mode"
inline constexpr ParameterNumber kParamClockPulling = 6;        // "Clock pulling"
inline constexpr ParameterNumber kParamTransmitRaster = 7;      // 1: 6.25 kHz raster
inline constexpr ParameterNumber kParamReceiveRaster = 8;
inline constexpr ParameterNumber kParamChannelPower = 9;        // "Power"
inline constexpr ParameterNumber kParamChannelSquelch = 10;     // "Squelch"
inline constexpr ParameterNumber kParamChannelProtected = 11;   // "Protected"
inline constexpr ParameterNumber kParamChannelDtmf = 12;        // "DTMF"
inline constexpr ParameterNumber kParamTransmitSelcall = 13;
inline constexpr ParameterNumber kParamReceiveSelcall = 14;
inline constexpr ParameterNumber kParamTxInhibit = 15;          // "TX inhibit"; also its GA bit array
inline constexpr ParameterNumber kParamChannelLocked = 16;      // "Locked"
inline constexpr ParameterNumber kParamTransmitCtcss = 17;
inline constexpr ParameterNumber kParamReceiveCtcss = 18;
inline constexpr ParameterNumber kParamSecurity = 19;           // "Security"
inline constexpr ParameterNumber kParamLet = 20;                // "LET"
inline constexpr ParameterNumber kParamTransmitTone = 21;       // CTCSS tone number
inline constexpr ParameterNumber kParamReceiveTone = 22;

// ---- Radio information block
inline constexpr ParameterNumber kParamTcxo = 23;               // first of the block
inline constexpr ParameterNumber kParamSquelchThreshold30dB = 29;
inline constexpr ParameterNumber kParamTcxoModulation = 42;
inline constexpr ParameterNumber kParamVcoModulation = 43;
inline constexpr ParameterNumber kParamTransmitPower1 = 46;     // power level 1 DAC; elements 4, 5 copied to 47..49
inline constexpr ParameterNumber kParamRadioSerialNumber = 51;  // "Serial number", 8 characters
inline constexpr ParameterNumber kParamPaTimers = 352;          // element 0 the narrowband mark
inline constexpr ParameterNumber kParamNarrowbandValues = 355;

// ---- General area
inline constexpr ParameterNumber kParamMaxDecodeIdents = 53;
inline constexpr ParameterNumber kParamMaxTonesInIdent = 54;
inline constexpr ParameterNumber kParamMaxMessageTones = 55;
inline constexpr ParameterNumber kParamSwitchOnFunction = 62;
inline constexpr ParameterNumber kParamTransmissionPeriod = 63;
inline constexpr ParameterNumber kParamTransmissionWarning = 66;
inline constexpr ParameterNumber kParamLowPowerLevel = 67;      // "Low power": power level index 0..3
inline constexpr ParameterNumber kParamHighPowerLevel = 68;     // "High power"
inline constexpr ParameterNumber kParamLowSquelch = 69;
inline constexpr ParameterNumber kParamHighSquelch = 70;
inline constexpr ParameterNumber kParamMinimumSpeech = 80;
inline constexpr ParameterNumber kParamMaximumSpeech = 81;
inline constexpr ParameterNumber kParamMinimumAlert = 82;
inline constexpr ParameterNumber kParamMaximumAlert = 83;
inline constexpr ParameterNumber kParamAlarmRepeatCycles = 95;
inline constexpr ParameterNumber kParamResetAlarmOnSwitchOff = 96;
inline constexpr ParameterNumber kParamAlarmDeadReceive = 100;
inline constexpr ParameterNumber kParamOpenChannelWithPtt = 106;
inline constexpr ParameterNumber kParamRotaryControl = 110;
inline constexpr ParameterNumber kParamFirstMenuSlot = 111;     // "Menu 1"
inline constexpr ParameterNumber kParamLastMenuSlot = 123;      // "Menu 13"
inline constexpr ParameterNumber kParamFirstDisplayFlag = 125;  // "Flag 1"
inline constexpr ParameterNumber kParamLastDisplayFlag = 129;   // "Flag 5"
inline constexpr ParameterNumber kParamStatusMessageCount = 130;
inline constexpr ParameterNumber kParamBankCount = 131;         // "Channel banks"
inline constexpr ParameterNumber kParamSearching = 132;
inline constexpr ParameterNumber kParamDualWatch = 133;
inline constexpr ParameterNumber kParamSelcall = 134;
inline constexpr ParameterNumber kParamDigitalEncryption = 135;
inline constexpr ParameterNumber kParamAnalogueEncryption = 137;
inline constexpr ParameterNumber kParamDtmf = 138;
inline constexpr ParameterNumber kParamAlarm = 139;
inline constexpr ParameterNumber kParamChannelIdentities = 140;
inline constexpr ParameterNumber kParamMaxSearchGroups = 141;   // "Max. search groups", all banks together
inline constexpr ParameterNumber kParamFlagBits = 143;          // eight flags by index1
inline constexpr ParameterNumber kParamMaxChannels = 144;
inline constexpr ParameterNumber kParamStayOnAlarmChannel = 145;
inline constexpr ParameterNumber kParamBeaconChannel = 146;
inline constexpr ParameterNumber kParamToneBurstFrequency = 149;
// Key functions: three columns (index1 0..2) each.
inline constexpr ParameterNumber kParamFirstSoftKey = 153;      // "Soft key 1"
inline constexpr ParameterNumber kParamFirstKeypadKey = 162;    // "Soft key 10"
inline constexpr ParameterNumber kParamLastKeypadKey = 173;     // "Soft key 21"
inline constexpr ParameterNumber kParamFirstFistMicKey = 174;   // "Soft key 22"
inline constexpr ParameterNumber kParamLastSoftKey = 181;       // "Soft key 29"
inline constexpr ParameterNumber kParamPackageNumber = 190;     // 8 characters; first 0 = no download
inline constexpr ParameterNumber kParamProgrammerSerial = 205;  // 12 characters; never marks data modified
inline constexpr ParameterNumber kParamFirstMenuText = 206;     // 12 characters, one per menu slot
inline constexpr ParameterNumber kParamHardwareCode = 219;      // 17 characters; index1 0..12 name a field

// ---- Sections
inline constexpr ParameterNumber kParamMinimumVolume = 227;
inline constexpr ParameterNumber kParamMaximumVolume = 228;
inline constexpr ParameterNumber kParamEncodeSystem1 = 232;
inline constexpr ParameterNumber kParamEncodeSystem2 = 233;
inline constexpr ParameterNumber kParamDecodeSystem = 234;
inline constexpr ParameterNumber kParamGroupTone = 235;
inline constexpr ParameterNumber kParamStatusDigitCount = 236;  // derived
inline constexpr ParameterNumber kParamStatusSending = 237;
inline constexpr ParameterNumber kParamRemoteResetTone = 238;
inline constexpr ParameterNumber kParamThreeToneReset = 239;
inline constexpr ParameterNumber kParamDecoderTiming1 = 241;    // derived
inline constexpr ParameterNumber kParamDecoderTiming2 = 242;    // derived
inline constexpr ParameterNumber kParamToneDurations = 243;     // by index1 0..3
// The seven selcall encode records.
inline constexpr ParameterNumber kParamSend1Record = 247;
inline constexpr ParameterNumber kParamSend2Record = 248;
inline constexpr ParameterNumber kParamAlarmRecord = 249;
inline constexpr ParameterNumber kParamTranspondRecord = 250;
inline constexpr ParameterNumber kParamAutoInterrogateRecord = 251;
inline constexpr ParameterNumber kParamPttOnRecord = 252;
inline constexpr ParameterNumber kParamPttOffRecord = 253;
inline constexpr ParameterNumber kParamFirstEncodeRecord = kParamSend1Record;
inline constexpr ParameterNumber kParamLastEncodeRecord = kParamPttOffRecord;
inline constexpr ParameterNumber kParamFirstDecodeRecord = 254;  // eight decode records
inline constexpr ParameterNumber kParamLastDecodeRecord = 261;
inline constexpr ParameterNumber kParamFirstChannelIdentity = 268;  // eight, 17 bytes each
inline constexpr ParameterNumber kParamLastChannelIdentity = 275;
inline constexpr ParameterNumber kParamRotaryMenu = 276;        // rotary menu record index1, position index2
inline constexpr ParameterNumber kParamSearchGroupCount = 277;  // search groups of bank index1
inline constexpr ParameterNumber kParamAlarmChannel = 278;      // of bank index1, 65535 = none
inline constexpr ParameterNumber kParamChannelCount = 279;      // channels of bank index1
inline constexpr ParameterNumber kParamBankName = 280;
// Search group record: index1 bank, index2 search group.
inline constexpr ParameterNumber kParamGroupNumber = 281;
inline constexpr ParameterNumber kParamGroupName = 282;         // 12 characters
inline constexpr ParameterNumber kParamGroupEntry = 283;        // search list entry index3 0..11
inline constexpr ParameterNumber kParamSearchPauseTimer = 285;
inline constexpr ParameterNumber kParamSearchOption = 292;      // on no screen
inline constexpr ParameterNumber kParamStatusDigits = 295;      // status entry index1
inline constexpr ParameterNumber kParamStatusMessage = 296;
inline constexpr ParameterNumber kParamDualWatchChannel1 = 297;
inline constexpr ParameterNumber kParamDualWatchChannel2 = 298;
inline constexpr ParameterNumber kParamDualWatchPauseTimer = 300;
inline constexpr ParameterNumber kParamDualWatchMode = 301;
inline constexpr ParameterNumber kParamDtmfName = 304;          // DTMF menu entry index1
inline constexpr ParameterNumber kParamDtmfDigits = 305;
inline constexpr ParameterNumber kParamCtcssEncode = 307;       // CTCSS menu entry index1
inline constexpr ParameterNumber kParamCtcssDecode = 308;
inline constexpr ParameterNumber kParamCtcssName = 309;
inline constexpr ParameterNumber kParamSend1Name = 314;         // SEND 1 menu entry index1
inline constexpr ParameterNumber kParamSend1MenuIdentity = 315;
inline constexpr ParameterNumber kParamBeaconOperation = 318;
inline constexpr ParameterNumber kParamGroupProtect = 337;      // "Protected" bit of a search group
inline constexpr ParameterNumber kParamFirstVaFunction = 339;   // vehicle adapter functions, like soft keys
inline constexpr ParameterNumber kParamLastVaFunction = 341;
inline constexpr ParameterNumber kParamDecodeAcceptance = 347;
inline constexpr ParameterNumber kParamDecodeRejection = 348;
inline constexpr ParameterNumber kParamUserTone = 349;          // tone index1 0..15
inline constexpr ParameterNumber kParamStatusDigitsOnEncode = 350;
inline constexpr ParameterNumber kParamAlarmLiveReceive = 351;
inline constexpr ParameterNumber kParamVogadSetting = 353;
inline constexpr ParameterNumber kParamSpacing = 356;           // "Spacing", kept in a GA per-channel array

inline constexpr ParameterNumber kHighestParameter = 358;

// ---- Field list markers: numbers of no parameter
inline constexpr ParameterNumber kNoParameterField = 9999;  // heading, button...
inline constexpr ParameterNumber kNotesLineField = 9998;    // a notes line of the data file
inline constexpr ParameterNumber kEndOfFieldList = -1;

}  // namespace kvx
