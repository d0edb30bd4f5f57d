// kvx40-cli export-csv and import-csv: the channels of a customer data file
// as comma-separated values, in this program's own columns or in the
// generic CSV of CHIRP. Rows of the command table in file_commands.cpp.
#pragma once
#include "cli/cli_command.h"

namespace kvx::cli {

int RunExportCsv(std::span<const std::string_view> args, CliContext& context);
int RunImportCsv(std::span<const std::string_view> args, CliContext& context);

inline constexpr CliCommand kExportCsvCommand{
    "export-csv", "export-csv FILE.DPC [--bank B] [--generic] [-o OUT.csv]",
    "write the channels of a customer data file as CSV",
    "Writes one row per channel under a header row, bank by bank (bank B only with\n"
    "--bank), to standard output or to OUT.csv. Fields are quoted as RFC 4180 has it,\n"
    "lines end with LF. The columns:\n"
    "  bank, number       bank 0 .. banks - 1 and channel number 0..999\n"
    "  name               up to 12 characters\n"
    "  rx_mhz, tx_mhz     MHz with 5 decimals; tx_mhz empty: receive only\n"
    "  power, squelch     low | high\n"
    "  tx_ctcss, rx_ctcss no | yes;  tx_tone, rx_tone: CTCSS tone numbers\n"
    "  tx_selcall, rx_selcall  disabled | enabled;  selcall_id 0..15\n"
    "  mode               closed | open;  let_ms: LET in ms (10 ms steps)\n"
    "  security           clear | secure;  dtmf, locked, protected: no | yes\n"
    "  spacing            12.5 | 25 (kHz);  tx_inhibit: no | on_busy | comm_rep\n"
    "  clock_pulling      no | yes\n"
    "--generic writes CHIRP's generic CSV of bank B (0 without --bank) instead:\n"
    "Location (channel number), Name, Frequency, Duplex and Offset, Tone with\n"
    "rToneFreq and cToneFreq in Hz (tone number N is the Nth of the 38 EIA tones,\n"
    "1 = 67.0 Hz), Mode FM (25 kHz) or NFM (12.5 kHz) and Power in watts (the\n"
    "radio's low and high power: the transmitter alignment's power targets of the\n"
    "power levels the file chooses). Each channel value that dialect cannot hold and\n"
    "that differs from a new channel's is told on stderr; an import into a file that\n"
    "holds the channel number keeps it.\n",
    RunExportCsv};

inline constexpr CliCommand kImportCsvCommand{
    "import-csv", "import-csv FILE.DPC IN.csv [--bank B] [--renumber N] [-o OUT.DPC]",
    "replace the channels of the banks in a CSV file",
    "Reads FILE.DPC and IN.csv (the columns of export-csv, in any order; bank, number\n"
    "and rx_mhz are needed, a missing tx_mhz column means tx = rx, other missing\n"
    "columns take the values of a new channel) and replaces every channel of each\n"
    "bank that the CSV names, through the checks of the channel data screen: band\n"
    "limits and channel raster of the frequencies, channel numbers unique in the\n"
    "bank, the most channels and the EEPROM room. The first bad cell stops the\n"
    "import with its line, column and reason and nothing is written. The file is\n"
    "saved in place (or to OUT.DPC) under the file's lock. Receive frequencies that\n"
    "interfere with the reference oscillators are told on stderr. Lines beginning\n"
    "with # are comments.\n"
    "--renumber N numbers the channels from N in file order instead of their number\n"
    "column, skipping the numbers of the bank's search groups (each bank on its own).\n"
    "A header beginning with Location is CHIRP's generic CSV: it fills bank B (0\n"
    "without --bank): Location is the channel number, Frequency the receive\n"
    "frequency (a row without one is skipped), Duplex (+, -, split, off) with Offset\n"
    "the transmit frequency (MHz, optionally followed by MHz), Tone (Tone, TSQL,\n"
    "Cross with Tone->Tone or ->Tone) with rToneFreq/cToneFreq the CTCSS tones (one\n"
    "of the two alone gives both), Mode FM/NFM the spacing, Power in watts the\n"
    "nearer of the radio's low and high power (or High/Low); names are cut to 12\n"
    "characters. A channel number the bank held keeps every value the CSV does not\n"
    "carry. Each value or column it cannot carry is told on stderr.\n",
    RunImportCsv};

}  // namespace kvx::cli
