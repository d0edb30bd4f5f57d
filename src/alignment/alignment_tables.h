// The alignment values of the radio and the commands that set them, the
// instruction texts of the procedure pages: tables only.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "custdata/parameter_catalogue.h"
#include "link/radio_command_codes.h"
#include "platform/result.h"

namespace kvx {

// One alignment parameter: where its elements live and the command that
// sets one of them in the radio.
struct AlignmentParameter {
  ParameterNumber parameter;
  std::uint8_t elements;   // 1 for a single value
  std::uint8_t maximum;    // largest value the adjust loop steps to (0: not stepped)
  std::uint8_t size;       // bytes of one element: 1, or 2 for the frequency code of 41
  std::uint8_t command;    // the Cmd that sets it (0x83 etc.)
  bool general_area;       // 187, 191, 194, 195 sit in the general area, the rest in the radio information
};

inline constexpr std::array<AlignmentParameter, 26> kAlignmentParameters = {{
    {23, 1, 255, 1, kCmdSetTcxo, false},
    {24, 1, 63, 1, kCmdSetDiscriminatorOffset, false},
    {25, 1, 7, 1, kCmdSetAudioAttenuator, false},
    {26, 1, 63, 1, kCmdSetSquelchThreshold, false},
    {27, 1, 63, 1, kCmdSetSquelchThreshold, false},
    {28, 1, 63, 1, kCmdSetSquelchThreshold, false},
    {29, 1, 63, 1, kCmdSetSquelchThreshold, false},
    {30, 1, 63, 1, kCmdSetSquelchHysteresis, false},
    {31, 1, 255, 1, kCmdSetSearchThreshold, false},
    {32, 1, 255, 1, kCmdSetSearchThreshold, false},
    {33, 1, 255, 1, kCmdSetSearchThreshold, false},
    {41, 1, 0, 2, kCmdSetSynthesiserThreshold, false},
    {42, 3, 127, 1, kCmdSetTcxoModulation, false},
    {43, 3, 127, 1, kCmdSetVcoModulation, false},
    {44, 3, 31, 1, kCmdSetFrontEndFilter, false},
    {45, 3, 31, 1, kCmdSetFrontEndFilter, false},
    {46, 6, 255, 1, kCmdSetTransmitPower, false},
    {47, 6, 255, 1, kCmdSetTransmitPower, false},
    {48, 6, 255, 1, kCmdSetTransmitPower, false},
    {49, 6, 255, 1, kCmdSetTransmitPower, false},
    {352, 18, 255, 1, kCmdSetPaTimer, false},
    {355, 11, 127, 1, kCmdSetNarrowbandValue, false},
    {187, 6, 255, 1, kCmdSetBatteryThreshold, true},
    {191, 8, 255, 1, kCmdSetMicKeyThreshold, true},
    {194, 10, 255, 1, kCmdSetAccessoryThreshold, true},
    {195, 11, 255, 1, kCmdSetRotarySwitchThreshold, true},
}};

// The row of a parameter, or nullptr for one that alignment does not set.
const AlignmentParameter* FindAlignmentParameter(ParameterNumber p);

// The commands that set alignment values, with the parameter each one
// sets and how many data bytes it carries (the value last).
struct AlignmentCommand {
  std::uint8_t code;
  ParameterNumber first_parameter;  // the parameter of selector 0 (power level, squelch level ...)
  std::uint8_t data_bytes;
};

inline constexpr std::array<AlignmentCommand, 21> kAlignmentCommands = {{
    {kCmdSetTcxo, 23, 1},
    {kCmdSetTcxoModulation, 42, 2},
    {kCmdSetVcoModulation, 43, 2},
    {kCmdSetTransmitPower, 46, 3},
    {kCmdSetFrontEndFilter, 44, 3},
    {kCmdSetAudioAttenuator, 25, 1},
    {kCmdSetDiscriminatorOffset, 24, 1},
    {kCmdSetSquelchThreshold, 26, 2},
    {kCmdSetSearchThreshold, 31, 2},
    {kCmdSetSquelchHysteresis, 30, 1},
    {kCmdSetBatteryThreshold, 187, 2},
    {kCmdSetRotarySwitchThreshold, 195, 2},
    {kCmdSetMicKeyThreshold, 191, 2},
    {kCmdSetAccessoryThreshold, 194, 2},
    {kCmdSetPowerTempCompensation, 46, 2},
    {kCmdSetPowerVoltsCompensation, 46, 2},
    {kCmdSetReceiveFrequency, 0, 3},
    {kCmdSetTransmitFrequency, 0, 3},
    {kCmdSetSynthesiserThreshold, 41, 2},
    {kCmdSetPaTimer, 352, 2},
    {kCmdSetNarrowbandValue, 355, 2},
}};

const AlignmentCommand* FindAlignmentCommand(std::uint8_t code);

// The instruction texts of the procedure pages, code page 437 (0x18 and
// 0x19 the arrows, 0xF1 plus-minus, 0xE6 micro), numbered 0..32.
inline constexpr std::size_t kAlignmentInstructionCount = 33;
extern const std::array<std::string_view, kAlignmentInstructionCount> kAlignmentInstructions;
// Entry n, empty for a number outside the table.
std::string_view AlignmentInstruction(int n);

}  // namespace kvx
