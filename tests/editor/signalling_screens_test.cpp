// The signalling screens on the in-memory terminal: each screen against its
// golden picture on data that turn it on, its availability, the identity
// lines, the selcall system rules and the status messages.
#include "editor/screens/signalling_screens.h"

#include <array>

#include "custdata/selcall_identity.h"
#include "editor/editor.h"
#include "editor/screen_table.h"
#include "editor_fixture.h"
#include "golden_screen.h"

namespace kvx::test {
namespace {

using Bytes = std::array<std::uint8_t, kIdentityDigits>;

class Signalling : public EditorTest {
 protected:
  // Selcall encode and decode with every signalling feature switched on.
  static void SignallingData() {
    Set(134, 3);
    Set(140, 1);
    Set(139, 1);
    Set(138, 1);
    Set(153, 129, 0);  // soft key 1: Send 1, Send 2, Toneburst
    Set(153, 130, 1);
    Set(153, 149, 2);
    Set(121, 3);       // menu slots: DTMF, SEND 1 and CTCSS menus
    Set(122, 4);
    Set(123, 5);
    Set(232, 0);
    Set(233, 9);
    Set(234, 0);
    for (std::uint8_t k = 0; k < 4; ++k) Set(243, 40 + 30 * k, k);
    Set(53, 4);
    Set(54, 10);
    Set(55, 2);
    Set(235, 80);
    Set(238, 255);
    for (ParameterNumber p = 247; p <= 275; ++p) {
      if (p <= 261 || p >= 268) Identity(p, {"", "", ""});
    }
    for (std::uint8_t e = 0; e < 10; ++e) Identity(315, {"", "", ""}, false, e);
    Identity(247, {"12*", "000", "121"});
    Identity(250, {"99", "11", "11"});
    Identity(254, {"1-2", "010", ""}, true);
    Identity(268, {"345", "012", "112"});
    Identity(315, {"777", "333", "222"}, false, 2);
    SetText(314, 2, "DEPOT", 12);
    SetText(304, 0, "HOME", 12);
    std::array<std::uint8_t, kDtmfDigits> dtmf{};
    ASSERT_EQ(ParseDtmfDigits("0123#*", dtmf), ResultOk);
    ASSERT_EQ(TheCustomerData().WriteParameter(305, 0, 0, 0, dtmf.data(), kDtmfDigits), ResultOk);
    for (std::uint8_t t = 0; t < 16; ++t) Set(349, 1000 + 100 * t, t, 2);
    Set(347, 20);
    Status(0, "12*", "ON SCENE");
    Status(1, "3", "RETURNING");
    TheCustomerData().SetDataModifiedFlag(false);
  }
  static void Identity(ParameterNumber p, const IdentityText& t, bool decode = false, std::uint8_t i1 = 0) {
    Bytes b{};
    ASSERT_EQ(decode ? ParseDecodeIdentity(t.tones, t.durations, 9, false, b) : ParseEncodeIdentity(t, 9, b),
              ResultOk);
    ASSERT_EQ(TheCustomerData().WriteParameter(p, i1, 0, 0, b.data(), kIdentityDigits), ResultOk);
  }
  static Bytes IdentityOf(ParameterNumber p, std::uint8_t i1 = 0) {
    Bytes b{};
    TheCustomerData().ReadParameter(p, i1, 0, 0, b.data(), kIdentityDigits);
    return b;
  }
  static void Status(std::uint8_t entry, std::string_view digits, std::string_view text) {
    std::array<std::uint8_t, kStatusDigits> b{};
    ASSERT_EQ(ParseStatusDigits(digits, b), ResultOk);
    ASSERT_EQ(TheCustomerData().WriteParameter(295, entry, 0, 0, b.data(), kStatusDigits), ResultOk);
    SetText(296, entry, text, 12);
  }
  // The editor on a table that holds only `screen`.
  void RunScreen(int screen) {
    table_ = {};
    table_[static_cast<std::size_t>(screen)] = ScreenTable[static_cast<std::size_t>(screen)];
    Run([this] { RunScreenEditor(table_); });
  }
  std::array<ScreenDescriptor, kScreenCount> table_{};
};

constexpr int kScreens[] = {42, 43, 44, 45, 46, 47, 48, 49, 52, 53, 54, 56, 57, 58, 59};

TEST_F(Signalling, EveryScreenAgainstItsPicture) {
  SignallingData();
  for (int screen : kScreens) {
    seen_.clear();
    RunScreen(screen);
    ASSERT_FALSE(seen_.empty()) << screen;
    ExpectScreen(Seen(0), "editor/signalling_" + std::to_string(screen));
  }
}

struct AvailableCase {
  const char* what;
  void (*data)();
  int screen;
  bool available;
};

TEST_F(Signalling, EachScreenIsAvailableByItsRule) {
  const AvailableCase cases[] = {
      {"42 selcall off", [] {}, 42, false},
      {"42 selcall on", [] { Set(134, 2); }, 42, true},
      {"43 encode, no Send key", [] { Set(134, 1); }, 43, false},
      {"43 encode and a Send 2 key", [] { Set(134, 1); Set(160, 130, 1); }, 43, true},
      {"44 encode, alarm on", [] { Set(134, 1); Set(139, 1); }, 44, true},
      {"44 encode only, no alarm", [] { Set(134, 1); }, 44, false},
      {"45 PTT records always", [] { Set(134, 1); }, 45, true},
      {"45 decode only", [] { Set(134, 2); }, 45, false},
      {"46 auto-interrogate needs decode", [] { Set(134, 3); }, 46, true},
      {"47 channel identities", [] { Set(134, 1); Set(140, 1); }, 47, true},
      {"48 decode, limit 1", [] { Set(134, 2); Set(53, 1); }, 48, true},
      {"49 decode, limit 2: its first record is at the limit", [] { Set(134, 2); Set(53, 2); }, 49, false},
      {"49 decode, limit 3", [] { Set(134, 2); Set(53, 3); }, 49, true},
      {"52 alarm without selcall", [] { Set(139, 1); }, 52, true},
      {"52 nothing", [] {}, 52, false},
      {"53 decode system user defined", [] { Set(134, 2); Set(234, 9); }, 53, true},
      {"53 standard systems", [] { Set(134, 3); }, 53, false},
      {"54 DTMF", [] { Set(138, 1); }, 54, true},
      {"56 DTMF menu slot", [] { Set(115, 3); }, 56, true},
      {"57 SEND 1 menu slot", [] { Set(115, 4); }, 57, true},
      {"58 CTCSS menu slot", [] { Set(115, 5); }, 58, true},
      {"58 no slot", [] {}, 58, false},
      {"59 selcall on", [] { Set(134, 1); }, 59, true},
  };
  for (const AvailableCase& c : cases) {
    ResetImage();
    c.data();
    EXPECT_EQ(ScreenAvailable(c.screen), c.available) << c.what;
  }
}

TEST_F(Signalling, AnIncompleteIdentityIsRefusedAndAWholeOneStored) {
  SignallingData();
  Identity(247, {"", "", ""});
  // The cursor starts on the SEND 1 tone line.
  Then([](auto& t) {
    t.Type("123");
    t.Key(key::kTab);
    t.Type("00");
    t.Key(key::kTab);
    t.Type("111");
    t.Key(key::kTab);
  });
  Then([](auto& t) { t.Key(key::kEscape); });  // the message box
  Then([](auto& t) {
    t.Keys({key::kBackTab, key::kBackTab});  // back from the System line
    t.Type("12*");
    t.Key(key::kTab);
    t.Type("000");
    t.Key(key::kTab);
    t.Type("121");
    t.Key(key::kTab);
  });
  RunScreen(43);
  EXPECT_TRUE(Seen(1).Contains("The identity is not valid")) << Seen(1).ToUtf8();
  const Bytes stored = IdentityOf(247);
  EXPECT_EQ(stored[0], 0x08);
  EXPECT_EQ(stored[1], 0x11);
  EXPECT_EQ(stored[2], 0x88);
  EXPECT_EQ(stored[3], 0xF8);
}

TEST_F(Signalling, EncodeSystemTwoNoneTurnsEverySystemIntoOne) {
  SignallingData();
  // 232, 243/0, then 233: Space from USER DEFINED goes to none.
  Then([](auto& t) {
    t.Keys({key::kTab, key::kTab});
    t.Type(" ");
    t.Key(key::kTab);
  });
  RunScreen(42);
  EXPECT_EQ(Get(233), 10u);
  EXPECT_EQ(FormatEncodeIdentity(IdentityOf(247)).systems, "111");
  EXPECT_EQ(FormatEncodeIdentity(IdentityOf(268)).systems, "111");
  EXPECT_EQ(FormatEncodeIdentity(IdentityOf(315, 2)).systems, "111");
}

// Each store with a consequence, made once on its screen and once by writing
// the value the screen stored through the parameter write (as kvx40-cli set
// does): the two whole images are the same, and the consequence is there.
TEST_F(Signalling, EveryStoreRuleIsTheParameterWrites) {
  struct Element {
    ParameterNumber p;
    std::uint8_t i1;
    std::uint8_t size;
  };
  struct Case {
    const char* what;
    int screen;
    void (*before)();
    std::vector<test::ScriptStep> steps;
    Element stored;
    bool (*consequence)();
  };
  const auto blocks = [] {
    const CustomerDataImage& image = TheCustomerData();
    return std::vector<std::vector<std::uint8_t>>{{image.MainBlock().begin(), image.MainBlock().end()},
                                                  {image.ChannelBlock().begin(), image.ChannelBlock().end()},
                                                  {image.SearchGroupBlock().begin(), image.SearchGroupBlock().end()}};
  };
  const Case cases[] = {
      {"encode system 2 to none", 42, [] {},
       {[](auto& t) {
         t.Keys({key::kTab, key::kTab});
         t.Type(" ");
         t.Key(key::kTab);
       }},
       {233, 0, 1},
       [] { return FormatEncodeIdentity(IdentityOf(247)).systems == "111" && FormatEncodeIdentity(IdentityOf(268)).systems == "111"; }},
      {"max. tones in ident lowered", 42, [] {},
       {[](auto& t) {
          for (int k = 0; k < 9; ++k) t.Key(key::kTab);
          t.Type("5");
          t.Key(key::kTab);
        },
        [](auto& t) { t.Type("Y"); }},
       {54, 0, 1},
       [] { return IdentityOf(247)[0] == kIdentityEnd && IdentityOf(254)[0] == kIdentityEnd; }},
      {"encode system 1 with stale derived values", 42, [] { Set(236, 7); },
       {[](auto& t) {
         t.Type(" ");
         t.Key(key::kTab);
       }},
       {232, 0, 1},
       [] { return Get(236) == 0; }},  // no identity holds a "#"
      {"SEND 1 repeat inhibit to never", 43,
       [] {
         Set(247, 3, 2);   // always
         Set(247, 50, 3);  // its time
       },
       {[](auto& t) {
         for (int k = 0; k < 5; ++k) t.Key(key::kTab);
         t.Type(" ");
         t.Key(key::kTab);
       }},
       {247, 2, 1},
       [] { return Get(247, 2) == 0 && Get(247, 3) == 0; }},
      {"decode identity", 48, [] {},
       {[](auto& t) {
         t.Type("1#--");
         t.Key(key::kTab);
         t.Type("0033");
         t.Key(key::kTab);
       }},
       {254, 0, kIdentityDigits},
       [] { return Get(236) == 1; }},
      {"status message beyond the count", 59, [] {},
       {[](auto& t) {
         for (int k = 0; k < 11; ++k) t.Key(key::kTab);
         t.Type("LUNCH");
         t.Key(key::kTab);
       }},
       {296, 5, 12},
       [] { return Get(130) == 6 && Get(295, 3) == kStatusEmpty && GetText(296, 5, 12) == "LUNCH"; }},
  };
  for (const Case& c : cases) {
    ResetImage();
    SignallingData();
    c.before();
    const auto untouched = blocks();
    seen_.clear();
    steps_ = c.steps;
    RunScreen(c.screen);
    const auto edited = blocks();
    std::vector<std::uint8_t> value(c.stored.size);
    TheCustomerData().ReadParameter(c.stored.p, c.stored.i1, 0, 0, value.data(), c.stored.size);
    EXPECT_TRUE(c.consequence()) << c.what << ": on the screen";

    ResetImage();
    SignallingData();
    c.before();
    ASSERT_EQ(TheCustomerData().WriteParameter(c.stored.p, c.stored.i1, 0, 0, value.data(), c.stored.size), ResultOk)
        << c.what;
    EXPECT_TRUE(c.consequence()) << c.what << ": by the parameter write";
    EXPECT_NE(edited, untouched) << c.what;
    EXPECT_EQ(blocks(), edited) << c.what;
  }
}

TEST_F(Signalling, LoweringMaxTonesAsksAndNoKeepsLimitAndIdentities) {
  struct Case {
    const char* answer;
    std::uint32_t limit;
    bool kept;
  } cases[] = {{"N", 10, true}, {"Y", 5, false}};
  for (const Case& c : cases) {
    ResetImage();
    SignallingData();
    seen_.clear();
    steps_.clear();
    Then([](auto& t) {
      for (int k = 0; k < 9; ++k) t.Key(key::kTab);  // to "Max. tones in ident"
      t.Type("5");
      t.Key(key::kTab);
    });
    Then([&](auto& t) {
      t.Type(c.answer);
    });
    RunScreen(42);
    EXPECT_TRUE(Seen(1).Contains("Apply this change to all related parameters?")) << Seen(1).ToUtf8();
    EXPECT_EQ(Get(54), c.limit);
    EXPECT_EQ(IdentityOf(247)[0] != kIdentityEnd, c.kept);
    EXPECT_EQ(IdentityOf(254)[0] != kIdentityEnd, c.kept);
  }
}

TEST_F(Signalling, GroupToneOutsideTheDecodeSystemIsNotStored) {
  SignallingData();
  // The shipped setup is not loaded: every tone of table B is 0.
  Then([](auto& t) {
    for (int k = 0; k < 10; ++k) t.Key(key::kTab);  // to "Group tone"
    t.Type(" ");
    t.Key(key::kTab);
  });
  Then([](auto& t) { t.Key(key::kEscape); });
  RunScreen(42);
  EXPECT_TRUE(Seen(1).Contains("not a tone of the decode system")) << Seen(1).ToUtf8();
  EXPECT_EQ(Get(235), 80u);
}

TEST_F(Signalling, DecodeIdentityStoredUpdatesTheDerivedValues) {
  SignallingData();
  Then([](auto& t) {
    t.Type("1#--");
    t.Key(key::kTab);
    t.Type("0033");
    t.Key(key::kTab);
  });
  RunScreen(48);
  EXPECT_EQ(FormatDecodeIdentity(IdentityOf(254)).tones, "1#");
  EXPECT_EQ(Get(236), 1u);
  EXPECT_EQ(Get(241, 0, 2), 9u);
}

TEST_F(Signalling, UserToneIsStoredAsTheFrequencyItsCodeGives) {
  SignallingData();
  Set(234, 9);
  Then([](auto& t) {
    t.Keys({key::kTab, key::kTab});  // 347, 348, then tone 0
    t.Type("1981");
    t.Key(key::kTab);
    t.Type("700");
    t.Key(key::kTab);
  });
  Then([](auto& t) { t.Key(key::kEscape); });  // the warning
  RunScreen(53);
  EXPECT_EQ(Get(349, 0, 2), 1976u);  // 168000 / 1981 = 85, 168000 / 85 = 1976
  EXPECT_EQ(Get(349, 1, 2), 700u);
  EXPECT_TRUE(Seen(1).Contains("outside 740 to 2800 Hz")) << Seen(1).ToUtf8();
  EXPECT_TRUE(Seen(1).Contains("undefined")) << Seen(1).ToUtf8();

  // Esc leaves the screen with the tone typed, as Tab does.
  steps_.clear();
  seen_.clear();
  Then([](auto& t) {
    t.Keys({key::kTab, key::kTab});
    t.Type("1999");
    t.Key(key::kEscape);
  });
  RunScreen(53);
  EXPECT_EQ(Get(349, 0, 2), 2000u) << "168000 / 1999 = 84, 168000 / 84 = 2000";
}

// Esc on an identity's three-line group gives the entry up (every other
// item is stored on Esc as on Tab), and its lines show the stored identity
// again.
TEST_F(Signalling, EscGivesAnIdentityGroupUp) {
  SignallingData();
  Then([](auto& t) {  // the SEND 1 tone line, then Esc
    t.Type("555");
    t.Key(key::kEscape);
  });
  const Bytes before = IdentityOf(247);
  std::unique_ptr<ui::Form> form;
  Run([&] {
    const ScreenDescriptor& d = ScreenTable[43];
    form = d.create(d, 43);
    if (d.hook) d.hook(*form, 43, kNoParameterField, 0, 0, 0);
    ui::RunForm(*form);
  });
  EXPECT_EQ(IdentityOf(247), before);
  EXPECT_EQ(form->field(form->current_field()).text, "12*") << "the line shows the stored identity";
  ui::CloseForm(*form);
}

TEST_F(Signalling, StatusMessageDeletedMovesTheLaterOnesUp) {
  SignallingData();
  Status(2, "4", "AT BASE");
  Then([](auto& t) { t.Key(key::kF4); });     // on entry 0
  Then([](auto& t) { t.Type("Y"); });
  RunScreen(59);
  EXPECT_EQ(Get(130), 2u);
  EXPECT_EQ(GetText(296, 0, 12), "RETURNING");
  EXPECT_EQ(GetText(296, 1, 12), "AT BASE");
}

TEST_F(Signalling, StatusMessageBeyondTheCountGrowsTheList) {
  SignallingData();
  Then([](auto& t) {
    for (int k = 0; k < 11; ++k) t.Key(key::kTab);  // row 5's status message
    t.Type("LUNCH");
    t.Key(key::kTab);
  });
  RunScreen(59);
  EXPECT_EQ(Get(130), 6u);
  EXPECT_EQ(GetText(296, 5, 12), "LUNCH");
  EXPECT_EQ(Get(295, 3), kStatusEmpty);
}

TEST_F(Signalling, StatusRowsScrollOverTheEntries) {
  SignallingData();
  Then([](auto& t) {
    for (int k = 0; k < 16; ++k) t.Key(key::kDown);
    t.Key(key::kDown);  // past the last row
  });
  RunScreen(59);
  EXPECT_EQ(StatusMessagesTop(), 1);
}

}  // namespace
}  // namespace kvx::test
