// The fleet's plain logic: the roster and its faults, which radio takes
// which row, the report and the exit status.
#include "cli/fleet_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvx::cli::fleet {
namespace {

TEST(Roster, ColumnsAreSerialAndParameterAddresses) {
  std::vector<std::string> errors;
  const Roster roster = ParseRoster("\xEF\xBB\xBF" "serial,1.0.0,254,315.3\r\nA1,\"UNIT, 1\",21013,\r\n\r\nB2,,,#5/10\n",
                                    errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  EXPECT_TRUE(roster.has_serial);
  ASSERT_EQ(roster.columns.size(), 3u);
  EXPECT_EQ(roster.columns[0].number, 2u);
  EXPECT_EQ(roster.columns[1].element.p, 254);
  EXPECT_EQ(roster.columns[2].element.p, 315);
  EXPECT_EQ(roster.columns[2].element.i1, 3);
  ASSERT_EQ(roster.rows.size(), 2u);
  EXPECT_EQ(roster.rows[0].cells, (std::vector<std::string>{"UNIT, 1", "21013", ""}));
  EXPECT_EQ(roster.rows[1].line, 4u) << "rows are named by their line in the file";
  EXPECT_EQ(roster.rows[1].serial, "B2");
}

TEST(Roster, EveryFaultIsNamedByRowAndColumn) {
  const struct {
    const char* text;
    std::vector<std::string> errors;
  } cases[] = {
      {"serial,colour\nA,red\n",
       {"row 1, column 2 (colour): unknown column: the columns are \"serial\" and parameter addresses P.I1.I2.I3"}},
      {"1.0.0,1.0.0\nA,B\n", {"row 1, column 2 (1.0.0): the column is repeated"}},
      {"serial,1\nA,\"x\"\nA,\"y\"\n", {"row 3, column 1 (serial): serial number A is in an earlier row too"}},
      {"serial,1\n,\"x\"\n", {"row 2, column 1 (serial): no serial number"}},
      {"Serial,SERIAL\nA,B\n", {"row 1, column 2 (SERIAL): the column is repeated"}},
      {"serial,1\nA\n", {"row 2: 1 fields, the header has 2"}},
      {"1.0.0.0.0\nx\n", {"row 1, column 1 (1.0.0.0.0): unknown column: the columns are \"serial\" and parameter "
                          "addresses P.I1.I2.I3"}},
      {"1.256\nx\n", {"row 1, column 1 (1.256): unknown column: the columns are \"serial\" and parameter "
                      "addresses P.I1.I2.I3"}},
      {"serial\n", {"no radio rows below the header"}},
      {"", {"no header row"}},
      {"serial\n\"A\n", {"row 2, column 1: a quoted field has no closing quote"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors;
    ParseRoster(c.text, errors);
    EXPECT_EQ(errors, c.errors) << c.text;
  }
}

TEST(RowBook, RadiosTakeTheirOwnRowOrTheNextOne) {
  std::vector<std::string> errors;
  const Roster by_serial = ParseRoster("serial,1\nA,1\nB,2\n", errors);
  RowBook book(by_serial);
  EXPECT_EQ(book.Take("B").row, 1u);
  EXPECT_EQ(book.Take("B").why_not, "its row 3 is being programmed on another lead");
  EXPECT_EQ(book.Take("C").why_not, "the roster has no row for serial number C");
  EXPECT_EQ(book.Take("").why_not, "the radio gives no serial number");
  book.Finish(1, false);  // failed: the radio may come back for it
  EXPECT_EQ(book.Take("B").row, 1u);
  book.Finish(1, true);
  EXPECT_EQ(book.Take("B").why_not, "its row 3 is programmed already");
  EXPECT_FALSE(book.UsedUp());
  EXPECT_EQ(book.StillToDo(), (std::vector<std::size_t>{2}));

  const Roster in_order = ParseRoster("1\n1\n2\n", errors);
  RowBook next(in_order);
  EXPECT_EQ(next.Take("X").row, 0u);
  EXPECT_EQ(next.Take("X").row, 1u) << "without a serial column a serial means nothing";
  EXPECT_TRUE(next.UsedUp());
  EXPECT_EQ(next.Take("Y").why_not, "every row of the roster is taken");
  next.Finish(0, true);
  EXPECT_EQ(next.StillToDo(), (std::vector<std::size_t>{3}));
}

std::vector<RadioRecord> TwoRadios() {
  RadioRecord ok{"A1", "/dev/ttyUSB0", 2, "2027-01-04T10:00:00+0000", "2027-01-04T10:01:00+0000",
                 Outcome::kProgrammed, "", "ab12", "/b/A1.DPC", "ok"};
  RadioRecord bad{"B,2", "/dev/ttyUSB1", 0, "s", "e", Outcome::kFailed, "said \"no\"", "", "", "not done"};
  return {ok, bad};
}

TEST(Report, CsvAndJsonHoldTheSameColumns) {
  EXPECT_EQ(ReportFormatOf("run.CSV"), ReportFormat::kCsv);
  EXPECT_EQ(ReportFormatOf("run.json"), ReportFormat::kJson);
  EXPECT_EQ(ReportFormatOf("run.txt"), std::nullopt);
  EXPECT_EQ(ReportText(TwoRadios(), ReportFormat::kCsv),
            "serial,lead,row,start,end,result,message,sha256,backup,verify\n"
            "A1,/dev/ttyUSB0,2,2027-01-04T10:00:00+0000,2027-01-04T10:01:00+0000,programmed,,ab12,/b/A1.DPC,ok\n"
            "\"B,2\",/dev/ttyUSB1,,s,e,failed,\"said \"\"no\"\"\",,,not done\n");
  EXPECT_EQ(ReportText(TwoRadios(), ReportFormat::kJson),
            "{\"schema\": \"kvx40-cli fleet 1\", \"radios\": [\n"
            "  {\"serial\": \"A1\", \"lead\": \"/dev/ttyUSB0\", \"row\": 2, \"start\": \"2027-01-04T10:00:00+0000\", "
            "\"end\": \"2027-01-04T10:01:00+0000\", \"result\": \"programmed\", \"message\": \"\", \"sha256\": "
            "\"ab12\", \"backup\": \"/b/A1.DPC\", \"verify\": \"ok\"},\n"
            "  {\"serial\": \"B,2\", \"lead\": \"/dev/ttyUSB1\", \"row\": null, \"start\": \"s\", \"end\": \"e\", "
            "\"result\": \"failed\", \"message\": \"said \\\"no\\\"\", \"sha256\": \"\", \"backup\": \"\", "
            "\"verify\": \"not done\"}\n]}\n");
  EXPECT_EQ(ReportText({}, ReportFormat::kJson), "{\"schema\": \"kvx40-cli fleet 1\", \"radios\": []}\n");
}

TEST(Summary, CountsAndWhatIsLeft) {
  EXPECT_EQ(SummaryText(TwoRadios(), {3, 5}),
            "programmed 1, failed 1, skipped 0; still to do: rows 3, 5\n"
            "  /dev/ttyUSB1: radio B,2: failed: said \"no\"\n");
  EXPECT_EQ(ExitStatus(TwoRadios(), 0), 1);
  EXPECT_EQ(ExitStatus({TwoRadios()[0]}, 0), 0);
  EXPECT_EQ(ExitStatus({TwoRadios()[0]}, 15), 143);
}

}  // namespace
}  // namespace kvx::cli::fleet
