// Builds a program's manual page from its own --help output and a short
// hand-written roff file, so that the page and the program cannot drift.
//
//   make_man_page PROGRAM NAME VERSION IN.man OUT.1
//
// IN.man is roff; a line "@HELP ARGS..." is replaced by the output of
// "PROGRAM ARGS..." laid out as roff, and "@COMMANDS" by one .SS section
// per command of PROGRAM's --help list ("commands:" up to a blank line),
// each with the output of "PROGRAM help COMMAND".
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

bool Run(const std::string& program, const std::string& args, std::string& output) {
  std::FILE* pipe = ::popen(("'" + program + "' " + args + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return status == 0;
}

std::size_t Indent(const std::string& line) { return line.find_first_not_of(' '); }

// Help text to roff: an indented line with a gap of two spaces is a tagged
// paragraph (an option or a command and what it does); a line indented
// deeper continues it; other lines are filled text, but for usage lines.
std::string Layout(const std::string& help) {
  std::istringstream lines(help);
  std::string line, out;
  std::size_t item_indent = std::string::npos;
  bool in_text = false;
  bool last_usage = false;
  while (std::getline(lines, line)) {
    if (line.find_first_not_of(' ') == std::string::npos) {
      out += ".PP\n";
      item_indent = std::string::npos;
      in_text = false;
      continue;
    }
    const std::size_t indent = Indent(line);
    const std::string body = line.substr(indent);
    if (item_indent != std::string::npos && indent > item_indent) {
      out += Escape(body) + "\n";
      continue;
    }
    const std::size_t gap = body.find("  ");
    if (indent > 0 && gap != std::string::npos) {
      const std::size_t desc = body.find_first_not_of(' ', gap);
      out += ".TP\n.B " + Escape(body.substr(0, gap)) + "\n" + Escape(body.substr(desc)) + "\n";
      item_indent = indent;
      in_text = false;
      continue;
    }
    if (indent > 0 && body.starts_with("-")) {  // an option without a description
      out += ".TP\n.B " + Escape(body) + "\n";
      item_indent = indent;
      in_text = false;
      continue;
    }
    if (item_indent != std::string::npos) out += ".PP\n";
    item_indent = std::string::npos;
    // Text is filled, but a usage line stays a line of its own.
    const bool usage = body.starts_with("usage:") || body.starts_with("Usage:");
    if (in_text && (usage || last_usage)) out += ".br\n";
    out += Escape(body) + "\n";
    in_text = true;
    last_usage = usage;
  }
  return out;
}

std::vector<std::string> CommandNames(const std::string& help) {
  std::istringstream lines(help);
  std::string line;
  std::vector<std::string> names;
  bool in_list = false;
  while (std::getline(lines, line)) {
    if (line == "commands:") {
      in_list = true;
    } else if (in_list && line.empty()) {
      break;
    } else if (in_list && line.starts_with("  ") && line[2] != ' ') {
      names.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: make_man_page PROGRAM NAME VERSION IN.man OUT.1\n";
    return 2;
  }
  const std::string program = argv[1], name = argv[2], version = argv[3];
  std::ifstream in(argv[4]);
  if (!in) {
    std::cerr << "make_man_page: cannot read " << argv[4] << "\n";
    return 1;
  }
  std::string page = ".TH " + name + " 1 \"\" \"" + name + " " + version + "\" \"User Commands\"\n";
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("@HELP")) {
      std::string help;
      if (!Run(program, line.size() > 6 ? line.substr(6) : "", help)) {
        std::cerr << "make_man_page: " << program << " " << line.substr(5) << " failed\n";
        return 1;
      }
      page += Layout(help);
    } else if (line == "@COMMANDS") {
      std::string list;
      if (!Run(program, "--help", list)) return 1;
      for (const std::string& command : CommandNames(list)) {
        std::string help;
        if (!Run(program, "help " + command, help)) {
          std::cerr << "make_man_page: " << program << " help " << command << " failed\n";
          return 1;
        }
        page += ".SS " + Escape(command) + "\n" + Layout(help);
      }
    } else {
      page += line + "\n";
    }
  }
  std::ofstream out(argv[5]);
  out << page;
  return out ? 0 : 1;
}
