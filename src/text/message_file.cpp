#include "text/message_file.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "platform/regular_file.h"
#include "text/library_file.h"
#include "text/text_table.h"

namespace kvx {
namespace {

// Far larger than any real library file; a bigger file is not one of ours.
constexpr std::size_t MaxLibraryFileBytes = 4 * 1024 * 1024;

struct Library {
  bool messages_open = false;
  MessageTexts messages;
  bool help_open = false;
  HelpTexts help;
  std::array<std::string, 11> slots;
};

Library& TheLibrary() {
  static Library library;
  return library;
}

enum class ReadFault { None, Missing, Unreadable };

struct FileBytes {
  ReadFault fault = ReadFault::None;
  std::string why;  // for Unreadable
  std::string bytes;
};

FileBytes ReadWholeFile(const std::filesystem::path& path) {
  FileBytes file;
  // Never blocks on a FIFO and never reads a device without end.
  const FileProblem problem = ReadRegularFile(path.string(), MaxLibraryFileBytes, file.bytes);
  if (problem) {
    file.fault = problem.fault == FileFault::kMissing ? ReadFault::Missing : ReadFault::Unreadable;
    file.why = FileProblemText(problem, MaxLibraryFileBytes);
  }
  return file;
}

struct FileKind {
  const char* name;  // as the user reads it
  Result missing, unreadable, version;
};
constexpr FileKind MessageFileKind{"message library file", ErrMessageFileMissing,
                                   ErrMessageFileUnreadable, ErrMessageFileVersion};
constexpr FileKind HelpFileKind{"help file", ErrHelpFileMissing, ErrHelpFileUnreadable,
                                ErrHelpFileVersion};

// Reads and parses one library file; `parse` fills the library only on success.
template <typename Parse>
LibraryFileStatus OpenLibraryFile(const std::filesystem::path& path, const FileKind& kind, Parse parse) {
  const std::string where = std::string("The ") + kind.name + " " + path.string();
  FileBytes file = ReadWholeFile(path);
  if (file.fault == ReadFault::Missing)
    return {kind.missing, where + " was not found. Install it beside the program."};
  if (file.fault == ReadFault::Unreadable)
    return {kind.unreadable, where + " cannot be read (" + file.why + ")."};
  const LibraryParse parsed = parse(file.bytes);
  if (parsed.fault == LibraryFault::Version)
    return {kind.version, where + " is of the wrong version: " + parsed.reason +
                              ". Install the file that came with this program."};
  if (parsed.fault == LibraryFault::Content)
    return {kind.unreadable, where + " is damaged at " + parsed.reason + "."};
  return {};
}

std::string Hex4(unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", value & 0xFFFFu);
  return buf;
}

// The help display shows plain text: a library message used there has its
// line ends and its one number (the topic) put in here.
std::string PlainFromMessage(std::string_view message, int number) {
  std::string plain;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    const char next = i + 1 < message.size() ? message[i + 1] : '\0';
    if (c == '\\' && next != '\0') {
      plain += next == 'n' ? '\n' : next;
      ++i;
    } else if (c == '%' && (next == 'd' || next == 'D')) {
      plain += std::to_string(number);
      ++i;
    } else if (c == '%' && next == '%') {
      plain += '%';
      ++i;
    } else {
      plain += c;
    }
  }
  return plain;
}

}  // namespace

LibraryFileStatus OpenMessageLibrary(const std::filesystem::path& path) {
  Library& library = TheLibrary();
  return OpenLibraryFile(path, MessageFileKind, [&](std::string_view bytes) {
    LibraryParse parsed = ParseMessageLibrary(bytes, MessageLibraryVersionLine, library.messages);
    if (parsed.fault == LibraryFault::None) library.messages_open = true;
    return parsed;
  });
}

LibraryFileStatus OpenHelpFile(const std::filesystem::path& path) {
  Library& library = TheLibrary();
  return OpenLibraryFile(path, HelpFileKind, [&](std::string_view bytes) {
    LibraryParse parsed = ParseHelpFile(bytes, HelpFileVersionLine, library.help);
    if (parsed.fault == LibraryFault::None) library.help_open = true;
    return parsed;
  });
}

void CloseMessageLibrary() {
  TheLibrary().messages.clear();
  TheLibrary().messages_open = false;
}

void CloseHelpFile() {
  TheLibrary().help.clear();
  TheLibrary().help_open = false;
}

std::optional<std::string> FindMessage(MessageNumber number) {
  const Library& library = TheLibrary();
  std::string text;
  if (IsTextTableNumber(number)) {
    text = TextTableEntry(number);
  } else if (IsTextSlot(number)) {
    text = library.slots[static_cast<std::size_t>(-number - 1)];
  } else if (number < 0) {
    const auto it = library.messages.find(static_cast<std::uint16_t>(number & 0x7FFF));
    if (it != library.messages.end()) text = it->second;
  }
  if (text.empty()) return std::nullopt;
  return text;
}

std::string GetMessage(MessageNumber number) {
  if (IsTextTableNumber(number) || IsTextSlot(number)) return FindMessage(number).value_or("");
  if (auto text = FindMessage(number)) return *std::move(text);
  if (number >= 0) return "[text " + std::to_string(number) + " does not exist]";
  const std::string code = "0x" + Hex4(static_cast<std::uint16_t>(number));
  if (!TheLibrary().messages_open)
    return "[message " + code + ": the message library file is not loaded]";
  return "[message " + code + " is missing from " + std::string(MessageLibraryFileName) + "]";
}

void SetTextSlot(MessageNumber slot, std::string_view text) {
  if (IsTextSlot(slot)) TheLibrary().slots[static_cast<std::size_t>(-slot - 1)] = std::string(text);
}

void FillTextSlot(MessageNumber slot, const char* format, ...) {
  if (!IsTextSlot(slot) || format == nullptr) return;
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(again);
  SetTextSlot(slot, text);
}

bool HasHelpTopic(HelpTopic topic) { return TheLibrary().help.count(topic) != 0; }

std::string HelpTopicText(HelpTopic topic) {
  const Library& library = TheLibrary();
  // No topic (a message box of an error without one) is no number to show.
  if (topic < 0)
    return PlainFromMessage(
        FindMessage(MessageOf(MsgNoHelpForScreen)).value_or("There is no help for this screen."), topic);
  const auto it = library.help.find(topic);
  if (it != library.help.end() && !it->second.text.empty()) return it->second.text;
  if (!library.help_open)
    return PlainFromMessage(FindMessage(MessageOf(MsgNoHelpFile))
                                .value_or("Help is not available: the help file " +
                                          std::string(HelpFileName) + " could not be loaded."),
                            topic);
  return PlainFromMessage(
      FindMessage(MessageOf(MsgNoHelpForTopic)).value_or("There is no help for this topic (%d)."), topic);
}

std::string HelpTopicTitle(HelpTopic topic) {
  const Library& library = TheLibrary();
  const auto it = library.help.find(topic);
  return it == library.help.end() ? std::string{} : it->second.title;
}

}  // namespace kvx
