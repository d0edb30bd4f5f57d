// The one list of result codes against the shipped message library file.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/result_codes.h"
#include "test_files.h"
#include "text/library_file.h"
#include "text/message_file.h"

namespace kvx {
namespace {

MessageTexts ShippedTexts() {
  std::ifstream in(ShippedFile(MessageLibraryFileName), std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  MessageTexts texts;
  const LibraryParse parse = ParseMessageLibrary(content.str(), MessageLibraryVersionLine, texts);
  EXPECT_EQ(parse.fault, LibraryFault::None) << parse.reason;
  return texts;
}

TEST(ResultCodeList, EveryCodeHasATextInTheShippedMessageFile) {
  const MessageTexts texts = ShippedTexts();
  ASSERT_FALSE(texts.empty());
  for (const ResultCodeName& r : ResultCodeTable) {
    const auto text = texts.find(static_cast<std::uint16_t>(r.code & 0x7FFF));
    ASSERT_NE(text, texts.end()) << r.name << " 0x" << std::hex << r.code;
    EXPECT_FALSE(text->second.empty()) << r.name;
  }
}

TEST(ResultCodeList, NoCodeAndNoNameIsListedTwice) {
  std::map<Result, std::string_view> by_code;
  std::map<std::string_view, Result> by_name;
  for (const ResultCodeName& r : ResultCodeTable) {
    const auto [code, new_code] = by_code.emplace(r.code, r.name);
    EXPECT_TRUE(new_code) << "0x" << std::hex << r.code << " is both " << code->second << " and " << r.name;
    EXPECT_TRUE(by_name.emplace(r.name, r.code).second) << r.name;
  }
  // The constants are the list's rows.
  EXPECT_EQ(by_name.at("ErrNoMemory"), ErrNoMemory);
  EXPECT_EQ(by_name.at("ErrNoResponse"), 0x80F3);
}

}  // namespace
}  // namespace kvx
