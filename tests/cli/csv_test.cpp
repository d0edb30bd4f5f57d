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
  // `set FILE P I1 I2 I3 V` for each entry.
  void Set(const std::string& file, const std::vector<std::vector<std::string>>& values) {
    for (const std::vector<std::string>& v : values) {
      std::vector<std::string> args = {"set", file};
      args.insert(args.end(), v.begin(), v.end());
      const auto run = Run(args);
      ASSERT_EQ(run.status, 0) << run.err;
    }
  }
  // The fields of the native export's row of a bank's channel number.
  std::vector<std::string> NativeRow(const std::string& file, int bank, int number) {
    const std::string out = Run({"export-csv", file}).out;
    std::string start = "\n";
    start += std::to_string(bank) + "," + std::to_string(number) + ",";
    const std::size_t at = out.find(start);
    if (at == std::string::npos) return {};
    return Fields(out.substr(at + 1, out.find('\n', at + 1) - at - 1));
  }
  static std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (const char c : line) {
      if (c == ',') fields.emplace_back();
      else fields.back() += c;
    }
    return fields;
  }
  TempDir dir_;
};

// The native columns by place, for NativeRow.
enum NativeColumn { kBankColumn, kNumberColumn, kNameColumn, kRxColumn, kTxColumn, kPowerColumn, kSquelchColumn,
                    kTxCtcssColumn, kTxToneColumn, kRxCtcssColumn, kRxToneColumn };

// A number as CHIRP reads one ("5", "147.025"), optionally followed by `unit`.
bool ChirpNumber(std::string text, const std::string& unit) {
  if (text.ends_with(unit)) text.resize(text.size() - unit.size());
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point), fraction = point == std::string::npos ? "1" : text.substr(point + 1);
  const auto digits = [](const std::string& d) {
    return !d.empty() && d.find_first_not_of("0123456789") == std::string::npos;
  };
  return digits(whole) && digits(fraction);
}

constexpr const char* kChirpHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
    "CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\n";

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
      // The screens' character rule, as set applies it.
      {"name beyond z", few + "0,1,ON{E},147.0,147.0,low\n", "row 2, column 3 (name)", "cannot hold"},
      {"name with a letter of code page 437", few + "0,1,\xC3\x84NE,147.0,147.0,low\n", "row 2, column 3 (name)",
       "cannot hold"},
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
  // Bank 1 held a channel 2: what the CSV cannot carry keeps its values.
  EXPECT_NE(out.find("\n1,2,REPEATER NOR,147.10000,147.70000,low,low,yes,8,no,0,disabled,enabled,0,closed,0,clear,no,no,no,25,"),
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

// What CHIRP's generic CSV reader takes: Power in watts (a number,
// optionally followed by W), Frequency and Offset in MHz, Duplex one of its
// five words. Every row of every bank's generic export keeps to it.
TEST_F(Csv, GenericExportKeepsToChirpsReadingRules) {
  Set("SAMPLE.DPC", {{"68", "0", "0", "0", "3"}, {"9", "0", "1", "0", "0"}, {"2", "0", "2", "0", "65535"}});
  for (const auto& [file, banks] : {std::pair<std::string, int>{"SAMPLE.DPC", 2}, {"FULL.DPC", 10}}) {
    for (int b = 0; b < banks; ++b) {
      const auto run = Run({"export-csv", file, "--generic", "--bank", std::to_string(b)});
      ASSERT_EQ(run.status, 0) << run.err;
      std::istringstream lines(run.out);
      std::string line;
      std::getline(lines, line);
      while (std::getline(lines, line)) {
        const std::vector<std::string> f = Fields(line);
        ASSERT_EQ(f.size(), 21u) << line;
        EXPECT_TRUE(ChirpNumber(f[15], "W")) << file << ": " << line;
        EXPECT_TRUE(ChirpNumber(f[2], " MHz") && ChirpNumber(f[4], " MHz")) << file << ": " << line;
        EXPECT_TRUE(f[3].empty() || f[3] == "+" || f[3] == "-" || f[3] == "split" || f[3] == "off")
            << file << ": " << line;
      }
    }
  }
  // High power is level 4 (68 = 3): 5 W on this band; low is level 1, 0.5 W.
  const std::string out = Run({"export-csv", "SAMPLE.DPC", "--generic"}).out;
  EXPECT_NE(out.find("\n1,FIRE 1,147.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM,5.00,,5.0W,"),
            std::string::npos) << out;
  EXPECT_NE(out.find("\n2,FIRE 2,147.025000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM,5.00,,0.5W,"),
            std::string::npos) << out;
  EXPECT_NE(out.find("\n3,FIRE 3,147.050000,off,"), std::string::npos) << out;
}

// Watts are read back as the nearer of the two levels, low when halfway;
// watts that are neither level are told.
TEST_F(Csv, ChirpPowerInWattsBecomesTheNearerLevel) {
  Set("SAMPLE.DPC", {{"68", "0", "0", "0", "3"}});  // low 0.5 W, high 5 W
  const struct {
    const char* power;
    const char* level;
    bool told;
  } cases[] = {{"5", "high", false},    {"5.0W", "high", false}, {"4.5 W", "high", true}, {"0.5W", "low", false},
               {"1", "low", true},      {"2.75W", "low", true},  {"3w", "high", true},   {"High", "high", false},
               {"low", "low", false},   {"", "low", false}};
  std::string csv = kChirpHeader;
  int number = 10;
  for (const auto& c : cases) {
    csv += std::to_string(number++) + ",P,147.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM,5.00,," +
           c.power + ",,,,,\n";
  }
  Write("chirp.csv", csv);
  const auto run = Run({"import-csv", "SAMPLE.DPC", "chirp.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  number = 10;
  for (const auto& c : cases) {
    const std::string told = "row " + std::to_string(number - 8) + ", column 16 (Power)";
    EXPECT_EQ(NativeRow("SAMPLE.DPC", 0, number++).at(kPowerColumn), c.level) << c.power;
    EXPECT_EQ(run.err.find(told) != std::string::npos, c.told) << c.power << "\n" << run.err;
  }
  EXPECT_NE(run.err.find("(Power) \"1\" is not carried: taken as low power, 0.5W"), std::string::npos) << run.err;
}

// With one tone column only, it gives the tone of both directions.
TEST_F(Csv, ChirpToneColumnAloneStandsForBoth) {
  const struct {
    const char* column;
    const char* tone;
    const char* tx;
    const char* rx;
  } cases[] = {{"cToneFreq", "Tone", "12", ""}, {"rToneFreq", "TSQL", "12", "12"}, {"rToneFreq", "Cross", "12", "12"},
               {"cToneFreq", "Cross", "12", "12"}};
  for (const auto& c : cases) {
    Write("chirp.csv", std::string("Location,Frequency,Tone,CrossMode,") + c.column + "\n1,147.0," + c.tone +
                           ",Tone->Tone,100.0\n");
    const auto run = Run({"import-csv", "SAMPLE.DPC", "chirp.csv", "-o", "OUT.DPC"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> row = NativeRow("OUT.DPC", 0, 1);
    ASSERT_GT(row.size(), static_cast<std::size_t>(kRxToneColumn)) << c.column << " " << c.tone;
    EXPECT_EQ(row[kTxCtcssColumn] == "yes" ? row[kTxToneColumn] : "", c.tx) << c.column << " " << c.tone;
    EXPECT_EQ(row[kRxCtcssColumn] == "yes" ? row[kRxToneColumn] : "", c.rx) << c.column << " " << c.tone;
  }
}

// Comment lines (even before the header, and with a lone quote), rows with
// no Frequency (skipped and told) and frequencies followed by MHz.
TEST_F(Csv, ChirpCommentsEmptyRowsAndMhzUnits) {
  Write("chirp.csv",
        "# CHIRP list, \"fire\n"
        "Location,Name,Frequency,Duplex,Offset\n"
        "1,ONE,147.100 MHz,+,0.6 MHz\n"
        "# a comment between rows\n"
        "2,EMPTY,,,\n"
        "3,THREE,147.2MHz,split,147.80000 mhz\n"
        "4,BLANK,  ,,\n");
  const auto run = Run({"import-csv", "SAMPLE.DPC", "chirp.csv", "--bank", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("chirp.csv: row 5 is skipped: its Frequency is empty"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("chirp.csv: row 7 is skipped: its Frequency is empty"), std::string::npos) << run.err;
  const std::string out = Run({"export-csv", "SAMPLE.DPC", "--bank", "1"}).out;
  EXPECT_NE(out.find("\n1,1,ONE,147.10000,147.70000,"), std::string::npos) << out;
  EXPECT_NE(out.find("\n1,3,THREE,147.20000,147.80000,"), std::string::npos) << out;
  EXPECT_EQ(out.find("EMPTY"), std::string::npos) << out;
  EXPECT_EQ(out.find("BLANK"), std::string::npos) << out;
  // A bad row after a comment still names its own line.
  Write("bad.csv", "Location,Frequency\n# one\n# two\n1,147.x\n");
  const auto bad = Run({"import-csv", "SAMPLE.DPC", "bad.csv"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("bad.csv: row 4, column 2 (Frequency): \"147.x\" is no frequency"), std::string::npos)
      << bad.err;
}

// A generic export imported into the same file changes nothing, whatever
// the channels hold that the generic dialect cannot carry; the export names
// each such value that differs from a new channel's.
TEST_F(Csv, GenericRoundTripKeepsWhatTheCsvCannotCarry) {
  Set("SAMPLE.DPC", {{"10", "0", "0", "0", "1"},   // squelch high
                     {"20", "0", "0", "0", "3"},   // LET 30 ms
                     {"19", "0", "0", "0", "0"},   // security clear
                     {"6", "0", "1", "0", "1"},    // clock pulling against the frequency's
                     {"16", "0", "1", "0", "1"},   // locked
                     {"15", "0", "1", "0", "2"},   // TX inhibit comm_rep (its bit outside the record)
                     {"11", "0", "2", "0", "1"},   // protected
                     {"18", "0", "2", "0", "1"},   // receive CTCSS on with tone 0, no EIA tone
                     {"4", "0", "3", "0", "7"},    // selcall identity
                     {"12", "0", "3", "0", "1"},   // DTMF
                     {"17", "0", "3", "0", "1"},   // transmit CTCSS on, tone 12: carried
                     {"21", "0", "3", "0", "12"}});
  for (const auto& [file, banks] : {std::pair<std::string, int>{"SAMPLE.DPC", 2}, {"FULL.DPC", 10}}) {
    for (int b = 0; b < banks; ++b) {
      const std::string bank = std::to_string(b);
      const auto exported = Run({"export-csv", file, "--generic", "--bank", bank});
      ASSERT_EQ(exported.status, 0) << exported.err;
      Write("generic.csv", exported.out);
      const auto imported = Run({"import-csv", file, "generic.csv", "--bank", bank, "-o", "OUT.DPC"});
      ASSERT_EQ(imported.status, 0) << imported.err;
      const auto diff = Run({"diff", file, "OUT.DPC"});
      EXPECT_EQ(diff.status, 0) << file << " bank " << b << ":\n" << diff.out;
    }
  }
  const auto run = Run({"export-csv", "SAMPLE.DPC", "--generic"});
  for (const char* told : {"not carried: channel 1: power high, squelch high, rx_selcall enabled, mode closed, "
                           "let_ms 30, security clear\n",
                           "not carried: channel 2: power high, rx_selcall enabled, mode closed, locked yes, "
                           "tx_inhibit comm_rep, clock_pulling yes\n",
                           "not carried: channel 3: power high, rx_ctcss yes, rx_selcall enabled, mode closed, "
                           "protected yes\n",
                           "not carried: channel 4: power high, selcall_id 7, dtmf yes\n"}) {
    EXPECT_NE(run.err.find(told), std::string::npos) << told << "\n" << run.err;
  }
  // A channel number the file does not hold gets a new channel's values.
  Write("new.csv", "Location,Frequency\n9,147.0\n");
  ASSERT_EQ(Run({"import-csv", "SAMPLE.DPC", "new.csv"}).status, 0);
  const std::vector<std::string> row = NativeRow("SAMPLE.DPC", 0, 9);
  ASSERT_EQ(row.size(), 23u);
  EXPECT_EQ(row[kSquelchColumn], "low");
  EXPECT_EQ(row[14] + "," + row[15] + "," + row[16], "open,150,secure");  // mode, LET, security
}

// --renumber N numbers the rows from N in file order, around the numbers
// the bank's search groups use (bank 0 of the sample has group 5).
TEST_F(Csv, RenumberGoesAroundTheSearchGroups) {
  std::string csv = "Location,Name,Frequency\n";
  for (int n = 0; n < 6; ++n) csv += std::to_string(n) + ",C" + std::to_string(n) + ",147.0" + std::to_string(n) + "\n";
  csv += "9,SKIPPED,\n0,LAST,147.1\n";
  Write("chirp.csv", csv);
  const auto refused = Run({"import-csv", "SAMPLE.DPC", "chirp.csv"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("row 7, column 1 (Location)"), std::string::npos) << refused.err;  // number 5
  const auto run = Run({"import-csv", "SAMPLE.DPC", "chirp.csv", "--renumber", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string out = Run({"export-csv", "SAMPLE.DPC", "--bank", "0"}).out;
  for (const char* expected : {"\n0,3,C0,", "\n0,4,C1,", "\n0,6,C2,", "\n0,7,C3,", "\n0,8,C4,", "\n0,9,C5,",
                               "\n0,10,LAST,"}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  }
  // The native dialect numbers each bank on its own, and needs no number column.
  Write("native.csv", "bank,name,rx_mhz\n1,A,149.0\n0,B,147.0\n1,C,149.1\n");
  ASSERT_EQ(Run({"import-csv", "SAMPLE.DPC", "native.csv", "--renumber", "4"}).status, 0);
  const std::string native = Run({"export-csv", "SAMPLE.DPC"}).out;
  for (const char* expected : {"\n0,4,B,", "\n1,4,A,", "\n1,5,C,"}) {
    EXPECT_NE(native.find(expected), std::string::npos) << expected << "\n" << native;
  }
  // Past 999 there is no number left.
  Write("late.csv", "Location,Frequency\n1,147.0\n2,147.1\n");
  const auto late = Run({"import-csv", "SAMPLE.DPC", "late.csv", "--renumber", "999"});
  EXPECT_EQ(late.status, 1);
  EXPECT_NE(late.err.find("row 3, column 1 (Location): no channel number is left"), std::string::npos) << late.err;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import-csv", "SAMPLE.DPC", "late.csv", "--renumber"},
        {"import-csv", "SAMPLE.DPC", "late.csv", "--renumber", "1000"},
        {"import-csv", "SAMPLE.DPC", "late.csv", "--renumber", "x"},
        {"import-csv", "SAMPLE.DPC", "late.csv", "--renumber", "1", "--renumber", "2"}}) {
    EXPECT_EQ(Run(args).status, 2) << args.back();
  }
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
