// kvx40-cli export-csv and import-csv on real files in a temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_program.h"
#include "temp_dir.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class Csv : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"SAMPLE.DPC", "FULL.DPC"}) fs::copy_file(std::string(KVX_DATA_DIR) + "/" + name, dir_ / name);
  }
  test::ProgramRun Run(const std::vector<std::string>& args) {
    return test::RunProgram(std::string(KVX_BIN_DIR) + "/kvx40-cli", args, dir_.path());
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  TempDir dir_;
};

TEST_F(Csv, RoundTripGivesTheSameCsvAndTheSameData) {
  for (const std::string file : {"SAMPLE.DPC", "FULL.DPC"}) {
    const auto first = Run({"export-csv", file});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out.substr(0, first.out.find('\n')),
              "bank,number,name,rx_mhz,tx_mhz,power,squelch,tx_ctcss,tx_tone,rx_ctcss,rx_tone,tx_selcall,"
              "rx_selcall,selcall_id,mode,let_ms,security,dtmf,locked,protected,spacing,tx_inhibit,clock_pulling");
    Write("in.csv", first.out);
    const auto import = Run({"import-csv", file, "in.csv", "-o", "OUT.DPC"});
    ASSERT_EQ(import.status, 0) << import.err;
    const auto again = Run({"export-csv", "OUT.DPC"});
    EXPECT_EQ(again.out, first.out) << file;
    EXPECT_EQ(Run({"diff", file, "OUT.DPC"}).status, 0) << file;
    // -o writes the same as standard output.
    ASSERT_EQ(Run({"export-csv", file, "-o", "out.csv"}).status, 0);
    EXPECT_EQ(Read("out.csv"), first.out);
  }
  const auto bank = Run({"export-csv", "SAMPLE.DPC", "--bank", "1"});
  EXPECT_NE(bank.out.find("\n1,1,RESCUE 1,149.00000,149.00000,high,"), std::string::npos) << bank.out;
  EXPECT_EQ(bank.out.find("\n0,"), std::string::npos);
}

TEST_F(Csv, ReplacesTheBanksTheCsvNamesOnly) {
  Write("in.csv",
        "bank,number,name,rx_mhz,tx_mhz,tx_ctcss,tx_tone\r\n"
        "1,7,\"A, \"\"B\"\"\",149.5,,yes,3\r\n"
        "1,5,TALK,149.0125,149.6125,no,0\r\n");
  const auto run = Run({"import-csv", "SAMPLE.DPC", "in.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto out = Run({"export-csv", "SAMPLE.DPC"}).out;
  EXPECT_NE(out.find("\n0,4,FIRE TALK,147.07500,"), std::string::npos) << out;  // bank 0 kept
  EXPECT_NE(out.find("\n1,7,\"A, \"\"B\"\"\",149.50000,,"), std::string::npos) << out;
  EXPECT_NE(out.find("\n1,5,TALK,149.01250,149.61250,"), std::string::npos) << out;
  EXPECT_EQ(out.find("RESCUE"), std::string::npos) << out;
}

// Each bad CSV is refused with the place of its first bad cell, and the file
// stays as it was, byte for byte.
TEST_F(Csv, RefusalsLeaveTheFileUntouched) {
  const std::string header = Run({"export-csv", "SAMPLE.DPC"}).out.substr(0, 400);
  const std::string columns = header.substr(0, header.find('\n') + 1);
  const std::string row = "0,1,ONE,147.00000,147.00000,high,low,no,0,no,0,disabled,enabled,0,closed,150,secure,no,no,no,12.5,no,no\n";
  const std::string few = "bank,number,name,rx_mhz,tx_mhz,power\n";
  std::string many = columns;
  for (int n = 100; n < 500; ++n) many += "0," + std::to_string(n) + row.substr(3);
  struct Case {
    const char* what;
    std::string csv;
    std::string place;
    std::string reason;
  } cases[] = {
      {"out of band", few + "0,1,ONE,500.00000,,high\n", "row 2, column 4 (rx_mhz)", "outside the band"},
      {"off raster", few + "0,1,ONE,147.0,147.0,low\n0,2,TWO,147.00100,147.0,low\n", "row 3, column 4 (rx_mhz)", "neither channel raster"},
      {"transmit off raster", few + "0,2,TWO,147.0,147.001,low\n", "row 2, column 5 (tx_mhz)", "neither channel raster"},
      {"duplicate number", columns + row + row, "row 3, column 2 (number)", "already has this number"},
      {"too many channels", many, "row 298, column 2 (number)", "maximum number of channels"},
      {"bad quoting", columns + "0,1,ON\"E\",147.0\n", "row 2, column 3", "a quote inside a field"},
      {"unclosed quote", columns + "0,1,\"ONE,147.0\n", "row 2, column 3", "no closing quote"},
      {"unknown column", "bank,number,colour,rx_mhz\n0,1,red,147.0\n", "row 1, column 3 (colour)", "unknown column"},
      {"missing column", "bank,number\n0,1\n", "row 1, column 3 (rx_mhz)", "missing"},
      {"bad choice", few + "0,1,ONE,147.0,147.0,medium\n", "row 2, column 6 (power)", "none of low, high"},
      {"no such bank", few + "9,1,ONE,147.0,,low\n", "row 2, column 1 (bank)", "no bank"},
      {"short row", columns + "0,1\n", "row 2, column 3", "2 fields where the header has 23"},
  };
  const std::string before = Read("SAMPLE.DPC");
  for (const Case& c : cases) {
    Write("bad.csv", c.csv);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import-csv", "SAMPLE.DPC", "bad.csv"},
          std::vector<std::string>{"import-csv", "SAMPLE.DPC", "bad.csv", "-o", "OUT.DPC"}}) {
      const auto run = Run(args);
      EXPECT_EQ(run.status, 1) << c.what;
      EXPECT_NE(run.err.find("bad.csv: " + c.place + ": "), std::string::npos) << c.what << ": " << run.err;
      EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.what << ": " << run.err;
      EXPECT_NE(run.err.find("Nothing was written."), std::string::npos) << c.what << ": " << run.err;
    }
    EXPECT_EQ(Read("SAMPLE.DPC"), before) << c.what;
    EXPECT_FALSE(fs::exists(dir_ / "OUT.DPC")) << c.what;
  }
}

TEST_F(Csv, ChirpCsvIsMappedAndWhatItCannotCarryIsTold) {
  Write("chirp.csv",
        "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
        "CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\n"
        "1,SIMPLEX,147.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM,5.00,,High,,,,,\n"
        "2,REPEATER NORTH,147.100000,+,0.600000,Tone,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,Low,,,,,\n"
        "3,TSQL,147.200000,-,0.600000,TSQL,88.5,100.0,023,NN,023,Tone->Tone,NFM,5.00,,High,,,,,\n"
        "4,SPLIT,147.300000,split,150.000000,Cross,71.9,77.0,023,NN,023,Tone->Tone,NFM,5.00,,High,,,,,\n"
        "5,LISTEN,147.400000,off,0.000000,DTCS,88.5,88.5,071,NN,023,Tone->Tone,AM,12.50,S,5W,roof,,,,\n"
        "6,ODD TONE,147.500000,,0.000000,Tone,69.3,88.5,023,NN,023,Tone->Tone,NFM,5.00,,High,,,,,\n");
  const auto run = Run({"import-csv", "SAMPLE.DPC", "chirp.csv", "--bank", "1", "-o", "OUT.DPC"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto out = Run({"export-csv", "OUT.DPC", "--bank", "1"}).out;
  // bank,number,name,rx,tx,power,squelch,tx_ctcss,tx_tone,rx_ctcss,rx_tone,...,spacing
  for (const char* expected : {
           "\n1,1,SIMPLEX,147.00000,147.00000,high,low,no,0,no,0,",
           "\n1,2,REPEATER NOR,147.10000,147.70000,low,low,yes,8,no,0,",
           "\n1,3,TSQL,147.20000,146.60000,high,low,yes,12,yes,12,",
           "\n1,4,SPLIT,147.30000,150.00000,high,low,yes,2,yes,4,",
           "\n1,5,LISTEN,147.40000,,low,low,no,0,no,0,",
           "\n1,6,ODD TONE,147.50000,147.50000,high,low,no,0,no,0,"}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  }
  EXPECT_NE(out.find("\n1,2,REPEATER NOR,147.10000,147.70000,low,low,yes,8,no,0,disabled,disabled,0,open,150,secure,no,no,no,25,"),
            std::string::npos) << out;
  for (const char* told : {"row 3, column 2 (Name) \"REPEATER NORTH\" is not carried: cut to 12 characters",
                           "row 6, column 6 (Tone) \"DTCS\" is not carried", "row 6, column 9 (DtcsCode) \"071\"",
                           "row 6, column 13 (Mode) \"AM\"", "row 6, column 14 (TStep) \"12.50\"",
                           "row 6, column 15 (Skip) \"S\"", "row 6, column 16 (Power) \"5W\"",
                           "row 6, column 17 (Comment) \"roof\"", "row 7, column 7 (rToneFreq) \"69.3\" is not carried"}) {
    EXPECT_NE(run.err.find(told), std::string::npos) << told << "\n" << run.err;
  }
  EXPECT_EQ(run.err.find("row 2,"), std::string::npos) << run.err;  // defaults say nothing

  // And back: the generic export of that bank names the same channels.
  const auto generic = Run({"export-csv", "OUT.DPC", "--bank", "1", "--generic"});
  ASSERT_EQ(generic.status, 0) << generic.err;
  EXPECT_NE(generic.out.find("\n2,REPEATER NOR,147.100000,+,0.600000,Tone,88.5,88.5,"), std::string::npos) << generic.out;
  EXPECT_NE(generic.out.find("\n3,TSQL,147.200000,-,0.600000,TSQL,88.5,100.0,"), std::string::npos) << generic.out;
  EXPECT_NE(generic.out.find("\n5,LISTEN,147.400000,off,"), std::string::npos) << generic.out;
}

TEST_F(Csv, BadCommandLines) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export-csv"}, {"export-csv", "SAMPLE.DPC", "--bank", "x"},
        {"export-csv", "SAMPLE.DPC", "--colour"}, {"import-csv", "SAMPLE.DPC"},
        {"import-csv", "SAMPLE.DPC", "a.csv", "b.csv"}}) {
    EXPECT_EQ(Run(args).status, 2) << args.back();
  }
  EXPECT_EQ(Run({"export-csv", "SAMPLE.DPC", "--bank", "9"}).status, 1);
  EXPECT_EQ(Run({"import-csv", "SAMPLE.DPC", "missing.csv"}).status, 1);
}

}  // namespace
}  // namespace kvx
