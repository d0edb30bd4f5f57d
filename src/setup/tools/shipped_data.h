// The data files the programmer ships: its setup file, the alignment data
// file the setup names, and a sample customer data file for a first look.
// Built here through the same code that reads them, so they are valid by
// construction; make_data_files writes them, and a test checks that the
// copies in data/ are what this code builds.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "setup/setup.h"

namespace kvx::shipped {

inline constexpr std::string_view kSetupFileName = "KVXSETUP.DAT";
inline constexpr std::string_view kAlignmentFileName = "KVXALIGN.DPC";
inline constexpr std::string_view kSampleFileName = "SAMPLE.DPC";
// A second sample with every feature on, so that every screen of the editor
// has something to show.
inline constexpr std::string_view kFullFileName = "FULL.DPC";
// The transceiver application file of the simulated radio's package: its
// descriptor table gives full editing after an upload.
inline constexpr std::string_view kApplicationFileName = "KVX40STD.DPC";

// One tone system of the setup's tables: the frequencies of tones 0..F in
// Hz (0 = not assigned) and the tone length the decoder threshold is
// derived from.
struct ToneSystem {
  std::string_view name;
  std::array<std::uint16_t, 16> hertz;
  std::uint16_t tone_ms;
};

// Decode band: nominal frequency +/- this fraction.
inline constexpr double kDecodeTolerance = 0.025;

// The setup record shipped in KVXSETUP.DAT.
SetupRecord ShippedSetupRecord();

// The customer data images of the alignment data file, the application
// file and the sample file, installed as the image of the run (with their
// notes); the sample takes its tone tables from `setup` through
// LoadToneDefaults.
void LoadAlignmentImage();
void LoadApplicationImage();
void LoadSampleImage(const SetupRecord& setup);
// The full sample: ten banks, searching, rotary control, dual watch, alarm,
// selcall with every identity screen in use, channel identities, the user
// defined tone set, CTCSS, DTMF, the menus, both encryptions, the password
// and status messages.
void LoadFullImage(const SetupRecord& setup);

// Writes the shipped files into `directory` (ends with '/').
Result WriteShippedFiles(const std::string& directory);

}  // namespace kvx::shipped
