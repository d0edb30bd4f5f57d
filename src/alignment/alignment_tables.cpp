#include "alignment/alignment_tables.h"

namespace kvx {

// \x18 up, \x19 down, \xF1 plus-minus, \xE6 micro (code page 437).
const std::array<std::string_view, kAlignmentInstructionCount> kAlignmentInstructions = {{
    "Connect an RF Power Meter to the BNC connector on the TEST INTERFACE UNIT (T.I.U.) flying lead.",
    "Connect an RF Frequency Counter to the BNC connector on the TEST INTERFACE UNIT (T.I.U.) flying "
    "lead, via a Signal Sampler.",
    "Connect a Modulation Meter to the BNC connector on the TEST INTERFACE UNIT (T.I.U.) flying lead, "
    "via a Signal Sampler.",
    "Connect an Oscilloscope to the monitor output of the modulation meter.",
    "Connect a Signal Generator to the BNC connector on the TEST INTERFACE UNIT (T.I.U.) flying lead "
    "with the following parameters set:",
    "RF signal level -50dBm                 Carrier Frequency               MHz\n"
    "Modulation      1 kHz                  Modulation Deviation  none",
    "Connect a SINAD meter between L/S out and L/S grd on the T.I.U.\n"
    "Reduce the RF signal level to obtain a SINAD reading in range 12-20 dB.\n"
    "Use the \x18 and \x19 keys until the sensitivity just begins to degrade from its optimum as the "
    "DAC value is increased, then reduce the DAC value by two.",
    "Then check that with an RF input of 0.35\xE6V the SINAD is greater than 12dB.",
    "Apply a signal at 455 kHz to the input of the ceramic filter, M109.\n\n"
    "Monitor the received audio on the loudspeaker in the T.I.U.\n\n\n"
    "Adjust C177 for zero beat at the output.",
    "WARNING. ONLY CARRY OUT THIS TEST IF THE RADIO IS DISMANTLED TO ALLOW ACCESS TO THE INPUT OF "
    "CERAMIC FILTER, M109.",
    "Refer to the service manual for the location of C177 and M109.",
    "WARNING. ONLY CARRY OUT THIS TEST IF THE RADIO IS DISMANTLED TO ALLOW ACCESS TO THE QUAD COIL, L116.",
    "Adjust L116 (quad coil) for maximum audio output between L/S out and L/S grd. on the TIU.\n\n\n"
    "Refer to the service manual for the location of L116.",
    "WARNING. ONLY CARRY OUT THIS TEST IF THE RADIO IS DISMANTLED TO ALLOW ACCESS TO SK5-15.\n\n"
    "DO NOT USE THE \x18 AND \x19 KEYS UNLESS MONITORING SK5-15.",
    "Monitor the a.c. level on SK5-15 using an a.c. millivolt meter.  Adjust the audio level using the "
    "\x18 and \x19 keys for 0.6V \xF1" "0.07V pk-pk.\n\n"
    "Refer to the service manual for the location of SK5-15.",
    "Use the \x18 and \x19 keys to set the discriminator AFC voltage between the limits indicated on "
    "the bar graph.",
    "Connect a Distortion Analyzer between L/S out and L/S grd on the T.I.U.\n\n"
    "Adjust the signal level to obtain a reading of   dB \xF1" "2dB SINAD.     \n\n\n\n\n\n\n"
    "Use the \x18 and \x19 keys so that the threshold is just crossed.",
    "  \xE6V pd \xF1" "1dB",
    "Press the SPACE bar when the signal level is set, to save the threshold.",
    "Use the \x18 and \x19 keys to adjust the power level to       to      W on the meter",
    "Keep the PTT switched on for as little as possible to keep the transmitter temperature rise to a "
    "minimum.",
    "Using the \x18 and \x19 keys adjust the transmitter frequency\n"
    "to           MHz \xF1 100 Hz on the counter.",
    "Input a 1kHz square wave signal of 1.25V \xF1" "0.02V pk-pk into REM.PROC on the T.I.U.",
    "Adjust the VCO attenuator using the \x18 and \x19 keys to obtain a reading of\n"
    "      to       kHz deviation on the modulation meter.",
    "Adjust the TCXO attenuator using the \x18 and \x19 keys to obtain a square wave on the oscilloscope.",
    "Input a 100Hz square wave signal of 1.25V \xF1" "0.02V pk-pk into REM.PROC on the T.I.U.",
    "-5dB +2dB SINAD.",
    "Enable the transmitter using the PTT switch on the T.I.U.",
    "WARNING  This test is for factory use only.",
    "1)  Press PTT.\n    Check VCO is locked.\n    Release PTT.",
    "Adjust the VCO and TCXO attenuators simultaneously, using the \x18 and \x19 keys\n"
    "to obtain a reading of       to       khz deviation on the modulation\nmeter.",
    "Transmitter VCO alignment                           Frequency %s MHz",
    "Adjust the digital modulation offset, using the \x18 and \x19 keys to obtain a\n"
    "reading of       to       khz deviation on the modulation meter.",
}};

std::string_view AlignmentInstruction(int n) {
  if (n < 0 || static_cast<std::size_t>(n) >= kAlignmentInstructions.size()) return {};
  return kAlignmentInstructions[static_cast<std::size_t>(n)];
}

const AlignmentParameter* FindAlignmentParameter(ParameterNumber p) {
  for (const AlignmentParameter& row : kAlignmentParameters)
    if (row.parameter == p) return &row;
  return nullptr;
}

const AlignmentCommand* FindAlignmentCommand(std::uint8_t code) {
  for (const AlignmentCommand& row : kAlignmentCommands)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace kvx
