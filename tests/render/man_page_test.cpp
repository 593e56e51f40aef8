// The manual page of orbwick-render says what --help says: the same options, each with the
// same argument and the same words, and the version --version prints.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/render/tool_fixture.h"

namespace {

using Options = std::map<std::string, std::pair<std::string, std::string>>;  // argument, words

// Runs of spaces as one, no space at either end.
std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The text roff shows for a line: font changes dropped, \- as a minus.
std::string shown(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 >= line.size()) {
      out += line[i];
    } else if (line[i + 1] == 'f' && i + 2 < line.size()) {
      i += 2;
    } else {
      out += line[i + 1] == '-' ? '-' : line[i + 1];
      ++i;
    }
  }
  return out;
}

void addOption(Options* options, const std::string& term, const std::string& words) {
  const size_t space = term.find(' ');
  const std::string name = term.substr(0, space);
  const std::string argument = space == std::string::npos ? "" : term.substr(space + 1);
  EXPECT_EQ(options->count(name), 0u) << name << " twice";
  (*options)[name] = {squeezed(argument), squeezed(words)};
}

// "  --name ARG   words" lines, continued by lines indented past the option column.
Options helpOptions(const std::string& help) {
  Options options;
  std::string term, words;
  for (const std::string& line : linesOf(help)) {
    if (line.compare(0, 4, "  --") == 0) {
      if (!term.empty()) addOption(&options, term, words);
      const size_t gap = line.find("  ", 2);
      term = squeezed(line.substr(2, gap == std::string::npos ? std::string::npos : gap - 2));
      words = gap == std::string::npos ? "" : line.substr(gap);
    } else if (!term.empty() && line.compare(0, 6, "      ") == 0) {
      words += " " + line;
    }
  }
  if (!term.empty()) addOption(&options, term, words);
  return options;
}

// The .TP entries of the OPTIONS section: the term on the line after .TP, then the words.
Options manOptions(const std::string& page) {
  Options options;
  bool inOptions = false;
  std::string term, words;
  std::vector<std::string> lines = linesOf(page);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.compare(0, 3, ".SH") == 0 || line == ".TP") {
      if (!term.empty()) addOption(&options, term, words);
      term.clear();
      words.clear();
      if (line.compare(0, 3, ".SH") == 0) inOptions = line == ".SH OPTIONS";
      if (line == ".TP" && inOptions && i + 1 < lines.size()) term = squeezed(shown(lines[++i]));
    } else if (!term.empty()) {
      words += " " + shown(line);
    }
  }
  return options;
}

TEST_F(RenderToolTest, ManualPageListsTheOptionsOfHelpInTheSameWords) {
  ASSERT_EQ(run({"--help"}), 0);
  const Options help = helpOptions(out);
  ASSERT_GE(help.size(), 10u);  // the parser found the options
  const std::string page = readText(ORB_MAN_RENDER);
  ASSERT_FALSE(page.empty()) << ORB_MAN_RENDER;
  const Options man = manOptions(page);
  for (const auto& [name, entry] : help) {
    SCOPED_TRACE(name);
    ASSERT_EQ(man.count(name), 1u);
    EXPECT_EQ(man.at(name).first, entry.first);
    EXPECT_EQ(man.at(name).second, entry.second);
  }
  for (const auto& entry : man) EXPECT_EQ(help.count(entry.first), 1u) << entry.first;

  ASSERT_EQ(run({"--version"}), 0);
  ASSERT_EQ(out.compare(0, 15, "orbwick-render "), 0) << out;
  const std::string version = out.substr(15, out.size() - 16);
  EXPECT_NE(page.find(".TH ORBWICK-RENDER 1 \"2026\" \"Orbwick " + version + "\""),
            std::string::npos);
}

}  // namespace
