// The channel data screen on the in-memory terminal: cells entered and what
// they store, the cells shown for each channel, the function keys, the
// validation hook and the whole screen against its golden fixture.
#include "editor/screens/channel_data_screen.h"

#include <memory>

#include "custdata/channel_bank.h"
#include "custdata/value_conversions.h"
#include "editor/features.h"
#include "editor/field_io.h"
#include "editor_fixture.h"
#include "golden_screen.h"

namespace kvx::test {
namespace {

using namespace channel_screen;
namespace ch = channel;

constexpr int kScreen = 10;  // bank 1

class ChannelScreenTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ResetDuplicateStep();
    Banks({"FIRE"});
  }
  static std::uint32_t At(ParameterNumber p, std::uint16_t c, std::uint8_t size = 1, std::uint8_t bank = 0) {
    return TheCustomerData().ReadParameterValue(p, bank, c, 0, size);
  }
  static void SetAt(ParameterNumber p, std::uint16_t c, std::uint32_t v, std::uint8_t size = 1) {
    ASSERT_EQ(TheCustomerData().WriteParameterValue(p, 0, c, 0, v, size), ResultOk);
  }
  // Builds the screen, puts the cursor on `item` and runs it with the steps
  // given; the screen's keys answer first, as in the editor.
  void RunScreen(int item) {
    Run([&] {
      RefreshWorkingHardwareCode();  // as the editor does on entry
      form_ = CreateChannelDataScreen(ScreenTable[kScreen], kScreen);
      ASSERT_TRUE(form_);
      ChannelDataScreenHook(*form_, kScreen, kNoParameterField, 0, 0, 0);
      form_->SetCurrentField(item);
      form_->on_key = [](ui::Form& f, const ui::Event& e) { return ChannelDataScreenKeys(f, kScreen, e); };
      ui::RunForm(*form_);
      ui::CloseForm(*form_);
    });
  }
  // Types the text and leaves the cell with Tab.
  void Type(std::string text) {
    Then([text](auto& t) {
      t.Type(text);
      t.Key(key::kTab);
    });
  }
  void Press(std::initializer_list<ui::LogicalKey> keys) {
    Then([keys = std::vector<ui::LogicalKey>(keys)](auto& t) {
      for (ui::LogicalKey k : keys) t.Key(k);
    });
  }
  const ui::Field& Item(int item) const { return form_->field(item); }
  std::unique_ptr<ui::Form> form_;
};

TEST_F(ChannelScreenTest, EmptyTxClearsSelcallIdDtmfAndTxSelcallAndHidesTheTxCells) {
  Set(134, 1);  // selcall encode
  Set(140, 1);  // channel identities
  Set(138, 1);  // DTMF
  SetAt(ch::kTxSelcall, 0, 1);
  SetAt(ch::kSelcallId, 0, 7);
  SetAt(ch::kDtmf, 0, 1);
  // Movement first keeps the text; then every character is deleted.
  Press({key::kEnd, key::kBackspace, key::kBackspace, key::kBackspace, key::kBackspace, key::kBackspace,
         key::kBackspace, key::kBackspace, key::kBackspace, key::kBackspace, key::kTab});
  RunScreen(CellItem(0, kTxFrequency));
  EXPECT_EQ(At(ch::kTxFrequency, 0, 2), ch::kNoTransmit);
  EXPECT_EQ(At(ch::kSelcallId, 0), 0u);
  EXPECT_EQ(At(ch::kDtmf, 0), 0u);
  EXPECT_EQ(At(ch::kTxSelcall, 0), 0u);
  for (int cell : {kTxSelcall, kPower, kDtmf, kTxInhibit, kSelcallId})
    EXPECT_TRUE(ui::FieldIsHidden(Item(CellItem(0, cell)).flags)) << cell;
  EXPECT_FALSE(ui::FieldIsHidden(Item(CellItem(1, kPower)).flags));
}

// Each cell store with a consequence, made once on the screen and once by
// writing the value the screen stored through the parameter write (as
// kvx40-cli set does): the same whole image, the consequence there.
TEST_F(ChannelScreenTest, EveryStoreRuleIsTheParameterWrites) {
  struct Case {
    const char* what;
    void (*before)();
    int cell;
    std::vector<ui::LogicalKey> keys;
    const char* typed;  // after the keys, then Tab
    ParameterNumber stored;
    std::uint8_t size;
    bool (*consequence)();
  };
  const std::vector<ui::LogicalKey> erase = {key::kEnd,       key::kBackspace, key::kBackspace, key::kBackspace,
                                             key::kBackspace, key::kBackspace, key::kBackspace, key::kBackspace,
                                             key::kBackspace, key::kBackspace};
  const auto blocks = [] {
    const CustomerDataImage& image = TheCustomerData();
    return std::vector<std::vector<std::uint8_t>>{{image.MainBlock().begin(), image.MainBlock().end()},
                                                  {image.ChannelBlock().begin(), image.ChannelBlock().end()}};
  };
  const auto transmitting_selcall = [] {
    Set(134, 3);  // selcall encode and decode
    Set(140, 1);  // channel identities
    Set(138, 1);  // DTMF
    SetAt(ch::kTxSelcall, 0, 1);
    SetAt(ch::kSelcallId, 0, 7);
    SetAt(ch::kDtmf, 0, 1);
    SetAt(ch::kRxSelcall, 0, 1);
    SetAt(ch::kMode, 0, 0);
  };
  const Case cases[] = {
      {"transmit frequency emptied", transmitting_selcall, kTxFrequency, erase, "", ch::kTxFrequency, 2,
       [] { return At(ch::kSelcallId, 0) == 0 && At(ch::kDtmf, 0) == 0 && At(ch::kTxSelcall, 0) == 0; }},
      {"TX selcall disabled", transmitting_selcall, kTxSelcall, {key::kUp, key::kEnter}, "", ch::kTxSelcall, 1,
       [] { return At(ch::kTxSelcall, 0) == 0 && At(ch::kSelcallId, 0) == 0; }},
      {"RX selcall disabled", transmitting_selcall, kRxSelcall, {key::kUp, key::kEnter}, "", ch::kRxSelcall, 1,
       [] { return At(ch::kRxSelcall, 0) == 0 && At(ch::kMode, 0) == 1; }},
      // 441.000 MHz on 6.25 kHz without a mark; 441.005 on 5 kHz, 5 kHz above a multiple of 504 kHz.
      {"receive frequency on the 5 kHz raster", [] {}, kRxFrequency, erase, "441.005", ch::kRxFrequency, 2,
       [] { return At(ch::kRxRaster, 0) == 0 && At(ch::kClockPulling, 0) == 1; }},
      {"transmit frequency on the 5 kHz raster", [] {}, kTxFrequency, erase, "441.005", ch::kTxFrequency, 2,
       [] { return At(ch::kTxRaster, 0) == 0 && At(ch::kClockPulling, 0) == 0; }},
  };
  for (const Case& c : cases) {
    ResetImage();
    Banks({"FIRE"});
    c.before();
    const auto untouched = blocks();
    seen_.clear();
    steps_.clear();
    Then([keys = c.keys, typed = std::string(c.typed)](auto& t) {
      for (ui::LogicalKey k : keys) t.Key(k);
      t.Type(typed);
      t.Key(key::kTab);
    });
    Press({key::kEscape});
    RunScreen(CellItem(0, c.cell));
    const auto edited = blocks();
    const std::uint32_t value = At(c.stored, 0, c.size);
    EXPECT_TRUE(c.consequence()) << c.what << ": on the screen";

    ResetImage();
    Banks({"FIRE"});
    c.before();
    ASSERT_EQ(TheCustomerData().WriteParameterValue(c.stored, 0, 0, 0, value, c.size), ResultOk) << c.what;
    EXPECT_TRUE(c.consequence()) << c.what << ": by the parameter write";
    EXPECT_NE(edited, untouched) << c.what;
    EXPECT_EQ(blocks(), edited) << c.what;
  }
}

TEST_F(ChannelScreenTest, LetAndMascLet) {
  Set(137, 1);  // analogue encryption: both cells shown where the options allow MASC
  std::string code = TheCustomerData().ReadHardwareCode();
  ASSERT_TRUE(EncodeHardwareCodeField(std::span<char>(code.data(), code.size()), kFieldMajorOptions, 4));
  TheCustomerData().WriteHardwareCode(code);
  struct Case {
    int cell;
    const char* typed;
    std::uint32_t stored;
    const char* let;
    const char* masc;
  };
  const Case cases[] = {{kLet, "150", 15, "150", "350"},   {kMascLet, "455", 25, "250", "450"},
                        {kLet, "159", 15, "150", "350"},   {kMascLet, "200", 0, "0", "200"}};
  for (const Case& c : cases) {
    steps_.clear();
    seen_.clear();
    Type(c.typed);
    RunScreen(CellItem(0, c.cell));
    EXPECT_EQ(At(ch::kLet, 0), c.stored) << c.typed;
    EXPECT_EQ(Item(CellItem(0, kLet)).text, c.let) << c.typed;
    EXPECT_EQ(Item(CellItem(0, kMascLet)).text, c.masc) << c.typed;
  }
  // Below 200 ms the MASC LET has no value to store: refused, nothing kept.
  steps_.clear();
  Type("190");
  Press({key::kEscape});
  RunScreen(CellItem(0, kMascLet));
  EXPECT_EQ(At(ch::kLet, 0), 0u);
  EXPECT_GE(term_.beeps(), 1);
}

TEST_F(ChannelScreenTest, FrequencyEntriesAtTheBandEdges) {
  // The sample code's band: 435 to 475 MHz.
  struct Case {
    int cell;
    const char* typed;
    bool stored;
    std::uint16_t code;
    const char* message;  // a text of the message box, or nothing
  };
  const Case cases[] = {
      {kRxFrequency, "435", true, 0, nullptr},
      {kRxFrequency, "475", true, 32000, nullptr},
      {kRxFrequency, "434.99375", false, 0, "434.993750 MHz is outside"},
      {kTxFrequency, "475.00625", false, 0, "475.006250 MHz is outside"},
      {kTxFrequency, "450.001", false, 0, "neither channel raster"},
      {kTxFrequency, "450.005", true, 12004, nullptr},
      {kTxFrequency, "147.0.1", false, 0, "Enter the frequency in MHz"},
      {kRxFrequency, ".", false, 0, "Enter the frequency in MHz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ResetImage();
    Banks({"FIRE"});
    steps_.clear();
    seen_.clear();
    const ParameterNumber p = c.cell == kTxFrequency ? ch::kTxFrequency : ch::kRxFrequency;
    const std::uint32_t before = At(p, 0, 2);
    Type(c.typed);
    Press({key::kEscape});  // the message box
    Press({key::kEscape});  // the screen
    RunScreen(CellItem(0, c.cell));
    EXPECT_EQ(At(p, 0, 2), c.stored ? c.code : before);
    if (c.message) {
      ASSERT_GE(seen_.size(), 2u);
      EXPECT_TRUE(Seen(1).Contains(c.message)) << Seen(1).ToUtf8();
      if (c.cell == kRxFrequency && std::string_view(c.message).find("outside") != std::string_view::npos) {
        EXPECT_TRUE(Seen(1).Contains("435.000000 to 475.000000")) << Seen(1).ToUtf8();
      }
    }
  }
}

// A receive frequency cannot be empty: deleting it says what a frequency
// looks like and keeps the stored one.
TEST_F(ChannelScreenTest, AnEmptyReceiveFrequencySaysWhatAFrequencyLooksLike) {
  const std::uint32_t before = At(ch::kRxFrequency, 0, 2);
  Press({key::kEnd});
  Then([](auto& t) {
    for (int i = 0; i < 10; ++i) t.Key(key::kBackspace);
    t.Key(key::kTab);
  });
  Press({key::kEscape});  // the message box
  Press({key::kEscape});  // the cell gives the entry up
  Press({key::kEscape});  // the screen
  RunScreen(CellItem(0, kRxFrequency));
  EXPECT_EQ(At(ch::kRxFrequency, 0, 2), before);
  ASSERT_GE(seen_.size(), 3u);
  EXPECT_TRUE(Seen(2).Contains("Enter the frequency in MHz")) << Seen(2).ToUtf8();
}

TEST_F(ChannelScreenTest, ClockPullingIsSetFromTheReceiveFrequency) {
  Type("444.025");  // 1 kHz above 881 x 504 kHz
  RunScreen(CellItem(0, kRxFrequency));
  EXPECT_EQ(At(ch::kClockPulling, 0), 1u);
  EXPECT_EQ(At(ch::kRxRaster, 0), 1u);
  EXPECT_EQ(Item(CellItem(0, kRxFrequency)).text, "444.02500");
}

TEST_F(ChannelScreenTest, ANewChannelInTheEmptyRow) {
  struct Case {
    const char* what;
    std::uint32_t padding;  // bytes added to the stream first
    const char* typed;
    bool added;
    const char* message;
  };
  // The default image: 4 channels. Stream + 24 + 178 below 9831 bytes: 119 %.
  const std::uint32_t stream = TheCustomerData().TransferSize();
  const Case cases[] = {
      {"a free number", 0, "9", true, nullptr},
      {"a number in use", 0, "1", false, "already has this number"},
      {"119 % with it", 9830 - 24 - 178 - stream, "9", true, nullptr},
      {"120 % with it", 9831 - 24 - 178 - stream, "9", false, "120 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetImage();
    Banks({"FIRE"});
    Set(144, 300, 0, 2);
    if (c.padding) {
      ASSERT_EQ(TheCustomerData().AddSection(20, c.padding), ResultOk);
    }
    steps_.clear();
    seen_.clear();
    Type(c.typed);
    Press({key::kEscape});
    Press({key::kEscape});
    Run([&] {
      form_ = CreateChannelDataScreen(ScreenTable[kScreen], kScreen);
      ChannelDataScreenHook(*form_, kScreen, 3, 0, 3, 0);  // channel 3 at the top: the empty row below
      form_->SetCurrentField(CellItem(1, kNumber));
      ui::RunForm(*form_);
      ui::CloseForm(*form_);
    });
    const std::uint16_t count = TheCustomerData().ChannelCount(0);
    EXPECT_EQ(count, c.added ? 5 : 4);
    if (c.added) {
      EXPECT_EQ(At(ch::kNumber, 4, 2), 9u);
      EXPECT_EQ(At(ch::kLet, 4), 15u);
      EXPECT_EQ(At(ch::kRxFrequency, 4, 2), 4000u);
    }
    if (c.message) {
      EXPECT_TRUE(Seen(1).Contains(c.message)) << Seen(1).ToUtf8();
    }
  }
}

// Something typed into the empty row and refused, then deleted: the empty
// cell creates nothing and Tab leaves it, with no message at the limit.
TEST_F(ChannelScreenTest, TheEmptyRowLeftEmptyCanAlwaysBeLeft) {
  struct Case {
    const char* what;
    std::uint32_t max_channels;
    const char* typed;
    const char* message;
  } cases[] = {
      {"a number in use", 300, "1", "already has this number"},
      {"at Max. channels", 4, "9", "maximum number of channels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetImage();
    Banks({"FIRE"});
    Set(144, c.max_channels, 0, 2);
    steps_.clear();
    seen_.clear();
    Type(c.typed);
    Press({key::kEscape});  // the message box
    Then([](auto& t) { t.Keys({key::kBackspace, key::kTab}); });
    Press({key::kEscape});
    int left_at = -1;
    Run([&] {
      form_ = CreateChannelDataScreen(ScreenTable[kScreen], kScreen);
      ChannelDataScreenHook(*form_, kScreen, 3, 0, 3, 0);  // channel 3 at the top: the empty row below
      form_->SetCurrentField(CellItem(1, kNumber));
      ui::RunForm(*form_);
      left_at = form_->current_field();
      ui::CloseForm(*form_);
    });
    EXPECT_EQ(TheCustomerData().ChannelCount(0), 4);
    ASSERT_EQ(seen_.size(), 4u);
    EXPECT_TRUE(Seen(1).Contains(c.message)) << Seen(1).ToUtf8();
    EXPECT_FALSE(Seen(3).Contains(c.message)) << "no message again\n" << Seen(3).ToUtf8();
    EXPECT_NE(left_at, CellItem(1, kNumber)) << "Tab left the empty cell";
  }
}

// A column the data do not have is no label on the empty row either.
TEST_F(ChannelScreenTest, TheEmptyRowShowsNoLabelOfAMissingColumn) {
  Press({key::kEscape});
  Run([&] {
    form_ = CreateChannelDataScreen(ScreenTable[kScreen], kScreen);
    ChannelDataScreenHook(*form_, kScreen, 3, 0, 3, 0);  // the empty row in the second block
    form_->SetCurrentField(CellItem(0, kName));
    ui::RunForm(*form_);
    ui::CloseForm(*form_);
  });
  ASSERT_EQ(AnalogueEncryption(), 0);
  for (int cell : {kSecurity, kMascLet, kSpacing}) {
    EXPECT_TRUE(ui::FieldIsHidden(Item(CellItem(0, cell)).flags)) << cell;
    EXPECT_TRUE(ui::FieldIsHidden(Item(CellItem(1, cell)).flags)) << cell;
  }
  EXPECT_FALSE(Seen(0).Contains("Security")) << Seen(0).ToUtf8();
}

TEST_F(ChannelScreenTest, FunctionKeysOnAOneChannelBank) {
  ASSERT_EQ(DeleteAllButFirstChannel(TheCustomerData(), 0), ResultOk);
  Press({key::kF4});                     // DEL: nothing
  Press({key::kDeleteAll});              // 0x8165
  Press({key::kEscape});
  Press({key::kF6});                     // "Order all channels?"
  Then([](auto& t) { t.Type("y"); });
  Press({key::kEscape});
  RunScreen(CellItem(0, kName));
  EXPECT_EQ(TheCustomerData().ChannelCount(0), 1);
  // Seen(k) is the screen when step k runs: the box of step 1, the question of step 3.
  EXPECT_TRUE(Seen(2).Contains("too few channels")) << Seen(2).ToUtf8();
  EXPECT_TRUE(Seen(4).Contains("Order all channels?")) << Seen(4).ToUtf8();
  EXPECT_TRUE(Item(CellItem(1, kNumber)).text.empty());  // the empty row below the one channel
}

TEST_F(ChannelScreenTest, OrderAndDeleteThroughTheKeys) {
  const std::uint32_t numbers[] = {5, 3, 3, 1};
  for (std::uint16_t c = 0; c < 4; ++c) {
    SetAt(ch::kNumber, c, numbers[c], 2);
    SetAt(ch::kTxInhibit, c, c % 3);
  }
  Press({key::kF6});
  Then([](auto& t) { t.Type("y"); });
  Press({key::kF4});  // the cursor in the first block: channel 0 (number 1) goes
  Then([](auto& t) { t.Type("y"); });
  Press({key::kEscape});
  RunScreen(CellItem(0, kName));
  ASSERT_EQ(TheCustomerData().ChannelCount(0), 3);
  EXPECT_EQ(At(ch::kNumber, 0, 2), 3u);
  EXPECT_EQ(At(ch::kTxInhibit, 0), 1u);  // the first channel numbered 3
  EXPECT_EQ(At(ch::kTxInhibit, 1), 2u);
  EXPECT_EQ(At(ch::kNumber, 2, 2), 5u);
  EXPECT_EQ(At(ch::kTxInhibit, 2), 0u);
  EXPECT_EQ(Item(CellItem(0, kNumber)).text, "003");
}

TEST_F(ChannelScreenTest, DuplicateWithAStepAndEscape) {
  Press({key::kF7});
  Then([](auto& t) {
    t.Type("12.5");
    t.Keys({key::kEnter});
  });
  Press({key::kF7});  // on the new channel: the step is offered again; Esc drops it
  Press({key::kEscape});
  Press({key::kEscape});
  RunScreen(CellItem(0, kName));
  ASSERT_EQ(TheCustomerData().ChannelCount(0), 5);
  EXPECT_EQ(At(ch::kRxFrequency, 4, 2), At(ch::kRxFrequency, 0, 2) + 10);
  EXPECT_EQ(At(ch::kTxFrequency, 4, 2), At(ch::kTxFrequency, 0, 2) + 10);
  EXPECT_EQ(At(ch::kNumber, 4, 2), 0u);
  EXPECT_TRUE(Seen(3).Contains("12.50")) << Seen(3).ToUtf8();  // the step offered again
}

// A step that fails the raster is not asked to be smaller; one that
// leaves the band is.
TEST_F(ChannelScreenTest, DuplicateSaysWhyAStepFails) {
  Press({key::kF7});
  Then([](auto& t) {
    t.Type("1");
    t.Keys({key::kEnter});
  });
  Press({key::kEscape});  // the message; the step box again
  Then([](auto& t) {
    t.Keys({key::kHome});
    t.Type("100000");
    t.Keys({key::kEnter});
  });
  Press({key::kEscape});
  Press({key::kEscape});  // the step box: the new channel goes again
  Press({key::kEscape});
  RunScreen(CellItem(0, kName));
  EXPECT_EQ(TheCustomerData().ChannelCount(0), 4);
  ASSERT_GE(seen_.size(), 5u);
  EXPECT_TRUE(Seen(2).Contains("neither channel raster")) << Seen(2).ToUtf8();
  EXPECT_FALSE(Seen(2).Contains("smaller")) << Seen(2).ToUtf8();
  EXPECT_TRUE(Seen(4).Contains("outside the band")) << Seen(4).ToUtf8();
  EXPECT_TRUE(Seen(4).Contains("smaller frequency step")) << Seen(4).ToUtf8();
}

TEST_F(ChannelScreenTest, CopyAsksAndCopiesToTheLaterChannels) {
  SetAt(ch::kLet, 1, 33);
  Press({key::kF3});
  Then([](auto& t) { t.Type("y"); });
  Press({key::kEscape});
  Set(137, 1);  // the LET cell shown
  RunScreen(CellItem(1, kLet));  // channel 1
  EXPECT_EQ(At(ch::kLet, 0), 15u);  // the channel before keeps its own
  for (std::uint16_t c = 1; c < 4; ++c) EXPECT_EQ(At(ch::kLet, c), 33u) << c;
}

TEST_F(ChannelScreenTest, TheHookSelectsTheChannelOfAFailure) {
  auto form = CreateChannelDataScreen(ScreenTable[kScreen], kScreen);
  ASSERT_TRUE(form);
  EXPECT_EQ(ChannelDataScreenHook(*form, kScreen, ch::kRxFrequency, 0, 2, 0), CellItem(0, kRxFrequency));
  EXPECT_EQ(form->field(CellItem(0, kNumber)).text, FormatEntryNumber(At(ch::kNumber, 2, 2)));
  EXPECT_EQ(ChannelDataScreenHook(*form, kScreen, ch::kRxFrequency, 1, 0, 0), kNotOnScreen);  // another bank
  EXPECT_EQ(ChannelDataScreenHook(*form, kScreen, ch::kRxFrequency, 0, 4, 0), kNotOnScreen);  // no channel 4
  EXPECT_EQ(ChannelDataScreenHook(*form, kScreen, ch::kRxFrequency, 0, 0, 1), kNotOnScreen);
  EXPECT_EQ(ChannelDataScreenHook(*form, kScreen, editor::param::kBankName, 0, 0, 0), 0);
}

TEST_F(ChannelScreenTest, GoldenWithFeaturesOn) {
  Set(134, 3);  // selcall encode and decode
  Set(140, 1);
  Set(138, 1);
  Set(137, 2);  // channel dependent analogue encryption
  Set(133, 1);  // dual watch
  Set(139, 1);  // alarm
  std::string code = TheCustomerData().ReadHardwareCode();
  ASSERT_TRUE(EncodeHardwareCodeField(std::span<char>(code.data(), code.size()), kFieldMajorOptions, 5));
  TheCustomerData().WriteHardwareCode(code);
  SetAt(ch::kTxSelcall, 0, 1);
  SetAt(ch::kRxSelcall, 0, 1);
  SetAt(ch::kTxCtcss, 0, 1);
  SetAt(ch::kTxTone, 0, 12);
  SetAt(ch::kTxFrequency, 1, ch::kNoTransmit, 2);
  Press({key::kEscape});
  RunScreen(CellItem(0, kName));
  ExpectScreen(Seen(0), "editor/channel_data_features");
}

}  // namespace
}  // namespace kvx::test
