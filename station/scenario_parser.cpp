// Reading a scenario: each line is split into a verb and its arguments and checked completely before anything
// runs, so a misspelt line fails at once instead of after a minute of clicking.
#include "scenario.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace ovx::scenario {
namespace {

// One word of a line as Split finds it. begin is its first character and end is one past its last;
// for a quoted text that means the opening quote and one past the closing quote.
struct Word {
  std::string text;
  bool quoted = false;
  size_t begin = 0, end = 0;  // where it stands in the line
};

// Splits a line into words and double-quoted texts; `#` outside a text starts a comment. In a text, \" is a
// quote and \\ a backslash; any other backslash is itself, so "C:\WINDOWS" needs no doubling.
std::optional<std::string> Split(const std::string& line, std::vector<Word>* words) {
  size_t at = 0;
  for (;;) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    // A line that is empty, all blank, or blank up to a `#` gives no words; Parse then skips it
    // while still counting its number.
    if (at >= line.size() || line[at] == '#') return std::nullopt;
    Word word;
    word.begin = at;
    if (line[at] == '"') {
      word.quoted = true;
      for (++at;; ++at) {
        if (at >= line.size()) return "a quoted text is not closed";
        if (line[at] == '"') break;
        if (line[at] == '\\' && at + 1 < line.size() && (line[at + 1] == '"' || line[at + 1] == '\\')) ++at;
        word.text += line[at];
      }
      ++at;
      // Only a blank, a `#` or the line's end may follow a closing quote, so "a"b fails instead of
      // becoming two words.
      if (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '#')
        return "a quoted text must be followed by a blank";
    } else {
      while (at < line.size() && line[at] != ' ' && line[at] != '\t') {
        // A `#` inside an unquoted word is kept: a#b is one word, since only a word's start is
        // checked for a comment.
        if (line[at] == '"') return "a quote inside a word; quote the whole argument";
        word.text += line[at++];
      }
    }
    word.end = at;
    words->push_back(word);
  }
}

// The argument bounds count the words after the verb. When a line falls outside them, Parse fails
// it with the usage text.
struct Verb {
  const char* name;
  int minArgs, maxArgs;
  const char* usage;
};

// Parse finds verbs by exact name here. Runner::Run has its own branch for each name and answers
// "no action for" any verb it lacks. A bound of 1000 lets start, tree and tree-menu take up to
// that many words.
constexpr Verb kVerbs[] = {
    {"start", 1, 1000, "start COMMAND-LINE"},
    {"wait-window", 1, 2, "wait-window \"TITLE\" [SECONDS]"},
    {"wait-gone", 1, 2, "wait-gone \"TITLE\" [SECONDS]"},
    {"tab", 1, 1, "tab \"TITLE\""},
    {"click", 1, 1, "click ID|\"TEXT\""},
    {"tree", 1, 1000, "tree \"ITEM\" \"ITEM\" ..."},
    {"key", 1, 1, "key NAME (e.g. ENTER, SHIFT+TAB, ALT+X)"},
    {"type", 1, 1, "type \"TEXT\""},
    {"answer", 1, 1, "answer OK|CANCEL|YES|NO|RETRY|ABORT|IGNORE"},
    {"expect-text", 2, 2, "expect-text ID \"TEXT\""},
    {"print-text", 1, 1, "print-text ID"},
    {"print-registry", 1, 1, "print-registry KEY (e.g. HKLM\\SOFTWARE\\Orvane)"},
    {"print-file", 1, 1, "print-file C:\\PATH"},
    {"print-mode-file", 1, 1, "print-mode-file C:\\PATH"},
    {"print-adapter", 0, 0, "print-adapter"},
    {"wait", 1, 1, "wait SECONDS"},
    {"screenshot", 1, 1, "screenshot FILE"},
    {"screenshot-monitor", 1, 1, "screenshot-monitor FILE"},
    {"adapter", 1, 1, "adapter PRESET|FILE"},
    {"drag", 4, 5, "drag [\"TITLE\"] X1 Y1 X2 Y2"},
    {"sysmenu", 2, 2, "sysmenu \"TITLE\" ID"},
    {"click-tool", 2, 2, "click-tool \"TITLE\" ID"},
    {"print-window", 1, 1, "print-window \"TITLE\""},
    {"tray-click", 1, 2, "tray-click ID [left|right]"},
    {"menu", 1, 1, "menu ID"},
    {"menu-bar", 1, 2, "menu-bar [\"TITLE\"] \"ITEM\""},
    {"print-tray", 0, 0, "print-tray"},
    {"print-desktop", 0, 0, "print-desktop"},
    {"tree-menu", 1, 1000, "tree-menu \"ITEM\" \"ITEM\" ..."},
    {"print-model", 3, 3, "print-model C:\\PATH \"MANUFACTURER\" \"MODEL\""},
    {"cad-start", 1, 4, "cad-start DRAWING.dxf [--viewports N] [--spyglass]"},
    {"cad-zoom-box", 4, 4, "cad-zoom-box X0 Y0 X1 Y1"},
    {"cad-poll", 0, 0, "cad-poll"},
    {"print-cad", 0, 0, "print-cad"},
};

// ParseSeconds refuses more than this; 3600 s is 3600000 ms, well within a DWORD. wait-window and
// wait-gone given no seconds wait kDefaultWindowWaitMs, 10 s.
constexpr double kLongestWaitSeconds = 3600;
constexpr DWORD kDefaultWindowWaitMs = 10000;

// The names in table order, comma separated, for the unknown-verb message.
std::string VerbNames() {
  std::string names;
  for (const Verb& verb : kVerbs) names += (names.empty() ? "" : ", ") + std::string(verb.name);
  return names;
}

// Only ASCII digits, with no sign; an empty text is no number.
bool IsNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only digits and dots pass the first test, and strtod must then use the whole text: "1.2.3" stops
// at the second dot and "." converts nothing, so both fail. Milliseconds are rounded to the
// nearest: "1.5" gives 1500 and "0.0005" gives 1.
std::optional<std::string> ParseSeconds(const std::string& text, DWORD* milliseconds) {
  char* end = nullptr;
  double seconds = std::strtod(text.c_str(), &end);
  bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c) || c == '.'; });
  if (!plain || *end || seconds > kLongestWaitSeconds)
    return "\"" + text + "\" is no number of seconds from 0 to 3600";
  *milliseconds = static_cast<DWORD>(seconds * 1000 + 0.5);
  return std::nullopt;
}

// The length test comes before atoi, so an id of six or more digits is refused without being
// converted. "00042" passes as 42; "65536" fails.
std::optional<std::string> ParseId(const std::string& text, int* id) {
  if (!IsNumber(text) || text.size() > 5 || std::atoi(text.c_str()) > 0xFFFF)
    return "\"" + text + "\" is no control id (a number from 0 to 65535)";
  *id = std::atoi(text.c_str());
  return std::nullopt;
}

struct Name {
  const char* name;
  UINT value;
};

// Several names map to one code: ENTER and RETURN, ESC and ESCAPE. Names are matched in upper
// case, because ParseKey uppercases first.
constexpr Name kKeys[] = {
    {"ENTER", VK_RETURN}, {"RETURN", VK_RETURN}, {"ESC", VK_ESCAPE}, {"ESCAPE", VK_ESCAPE},
    {"TAB", VK_TAB},      {"SPACE", VK_SPACE},   {"BACKSPACE", VK_BACK}, {"DELETE", VK_DELETE},
    {"INSERT", VK_INSERT}, {"HOME", VK_HOME},    {"END", VK_END},     {"PGUP", VK_PRIOR},
    {"PGDN", VK_NEXT},    {"UP", VK_UP},         {"DOWN", VK_DOWN},   {"LEFT", VK_LEFT},
    {"RIGHT", VK_RIGHT},
};
constexpr Name kModifiers[] = {{"SHIFT", VK_SHIFT}, {"CTRL", VK_CONTROL}, {"ALT", VK_MENU}};
constexpr Name kButtons[] = {{"OK", IDOK},       {"CANCEL", IDCANCEL}, {"YES", IDYES},      {"NO", IDNO},
                             {"RETRY", IDRETRY}, {"ABORT", IDABORT},   {"IGNORE", IDIGNORE}};
// The numeric values of the predefined root key handles, kept as UINT; Check turns them back into
// an HKEY.
constexpr Name kRoots[] = {
    {"HKLM", 0x80000002}, {"HKEY_LOCAL_MACHINE", 0x80000002}, {"HKCU", 0x80000001},
    {"HKEY_CURRENT_USER", 0x80000001}, {"HKCR", 0x80000000}, {"HKEY_CLASSES_ROOT", 0x80000000},
    {"HKU", 0x80000003}, {"HKEY_USERS", 0x80000003}, {"HKCC", 0x80000005},
    {"HKEY_CURRENT_CONFIG", 0x80000005}, {"HKDD", 0x80000006}, {"HKEY_DYN_DATA", 0x80000006},
};

// Matching is exact and case sensitive. ParseKey and print-registry uppercase their text first;
// answer does not, so "ok" is no button.
template <size_t N>
std::optional<UINT> Lookup(const Name (&table)[N], std::string_view name) {
  for (const Name& entry : table)
    if (name == entry.name) return entry.value;
  return std::nullopt;
}

// A single capital letter or digit is its own virtual-key code. "F" with digits from 1 to 12 maps
// onto VK_F1 onwards. "F13" falls through to the table and fails, and a lone "F" is the letter.
std::optional<UINT> KeyCode(const std::string& name) {
  if (name.size() == 1 && (std::isupper(static_cast<unsigned char>(name[0])) || std::isdigit(name[0])))
    return static_cast<UINT>(name[0]);
  if (name.size() >= 2 && name[0] == 'F' && IsNumber(name.substr(1))) {
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12) return static_cast<UINT>(VK_F1 + n - 1);
  }
  return Lookup(kKeys, name);
}

// Each `+` closes a modifier and the part after the last one is the key. "shift+ctrl+tab" gives
// {VK_SHIFT, VK_CONTROL, VK_TAB}, which the runner presses in order, types the last, and releases
// in reverse. An empty part, as in "CTRL++", is no modifier. Errors quote the original spelling,
// since upper has the same length as text.
std::optional<std::string> ParseKey(const std::string& text, std::vector<UINT>* keys) {
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t start = 0;
  for (size_t plus; (plus = upper.find('+', start)) != std::string::npos; start = plus + 1) {
    auto modifier = Lookup(kModifiers, std::string_view(upper).substr(start, plus - start));
    if (!modifier) return "\"" + text.substr(start, plus - start) + "\" is no modifier (SHIFT, CTRL, ALT)";
    keys->push_back(*modifier);
  }
  auto key = KeyCode(upper.substr(start));
  if (!key)
    return "\"" + text.substr(start) +
           "\" is no key (a letter, a digit, F1-F12, ENTER, ESC, TAB, SPACE, BACKSPACE, DELETE, INSERT, HOME, END, "
           "PGUP, PGDN, UP, DOWN, LEFT, RIGHT)";
  keys->push_back(*key);
  return std::nullopt;
}

// What each verb's arguments must be; the line gets their checked values.
std::optional<std::string> Check(Line& line, const std::vector<Word>& words) {
  const auto& args = line.args;
  const std::string& verb = line.verb;
  if (verb == "start") {
    // The command line is cut from the trimmed text by word offsets, so its quotes and backslashes
    // stay as written. For example, start notepad "a b.txt" gives notepad "a b.txt".
    line.commandLine = line.text.substr(words[1].begin, words.back().end - words[1].begin);
  } else if (verb == "wait-window" || verb == "wait-gone") {
    line.milliseconds = kDefaultWindowWaitMs;
    if (args.size() == 2) return ParseSeconds(args[1], &line.milliseconds);
  } else if (verb == "wait") {
    return ParseSeconds(args[0], &line.milliseconds);
  } else if (verb == "click") {
    // Only an unquoted, all-digit argument is an id. A quoted "42" is a caption, and id stays -1.
    if (!words[1].quoted && IsNumber(args[0])) return ParseId(args[0], &line.id);
  } else if (verb == "expect-text" || verb == "print-text") {
    return ParseId(args[0], &line.id);
  } else if (verb == "key") {
    return ParseKey(args[0], &line.keys);
  } else if (verb == "type") {
    // char may be signed, so bytes above 0x7E can also arrive as negative values, which the first
    // test catches; a tab fails as well.
    for (char c : args[0])
      if (c < 0x20 || c > 0x7E) return std::string("type takes printable ASCII characters only");
  } else if (verb == "answer") {
    auto button = Lookup(kButtons, args[0]);
    if (!button) return "\"" + args[0] + "\" is no message box button (OK, CANCEL, YES, NO, RETRY, ABORT, IGNORE)";
    line.button = static_cast<int>(*button);
  } else if (verb == "print-registry") {
    // The text before the first backslash is the root, matched in upper case. With no backslash
    // the path stays empty and names the root itself. For example, hklm\SOFTWARE\X gives HKLM and
    // SOFTWARE\X.
    size_t slash = args[0].find('\\');
    std::string root = args[0].substr(0, slash);
    for (char& c : root) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto value = Lookup(kRoots, root);
    if (!value) return "\"" + args[0].substr(0, slash) + "\" is no registry root (HKLM, HKCU, HKCR, HKU, HKCC, HKDD)";
    line.root = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(*value));
    line.path = slash == std::string::npos ? "" : args[0].substr(slash + 1);
  } else if (verb == "print-file" || verb == "print-mode-file" || verb == "print-model") {
    if (args[0].size() < 3 || std::toupper(static_cast<unsigned char>(args[0][0])) != 'C' || args[0][1] != ':' ||
        args[0][2] != '\\')
      return "\"" + args[0] + "\" is no C:\\ path";
  } else if (verb == "screenshot" || verb == "screenshot-monitor") {
    if (args[0].empty()) return std::string("the screenshot needs a file name");
  } else if (verb == "drag") {
    // With five arguments the first is the window title. A coordinate may have one leading '-' and
    // at most 6 characters with it: "-99999" passes, while "-" and "1234567" fail.
    const size_t first = args.size() == 5 ? 1 : 0;
    if (first == 1) line.title = args[0];
    for (size_t i = first; i < args.size(); ++i) {
      const std::string& text = args[i];
      const bool negative = !text.empty() && text[0] == '-';
      if (!IsNumber(negative ? text.substr(1) : text) || text.size() > 6)
        return "\"" + text + "\" is no coordinate (a whole number of pixels)";
      line.points.push_back(std::atoi(text.c_str()));
    }
  } else if (verb == "sysmenu" || verb == "click-tool") {
    if (args[0].empty()) return std::string("an empty title");
    line.title = args[0];
    return ParseId(args[1], &line.id);
  } else if (verb == "tray-click") {
    // Only the lowercase words left and right are accepted.
    line.button = 0;
    if (args.size() == 2) {
      if (args[1] == "right")
        line.button = 1;
      else if (args[1] != "left")
        return "\"" + args[1] + "\" is no mouse button (left, right)";
    }
    return ParseId(args[0], &line.id);
  } else if (verb == "menu") {
    return ParseId(args[0], &line.id);
  } else if (verb == "menu-bar") {
    // With one argument the title stays empty, and the runner then uses the foreground window.
    if (args.size() == 2) {
      if (args[0].empty()) return std::string("an empty title");
      line.title = args[0];
    }
    if (args.back().empty()) return std::string("an empty menu bar item");
  } else if (verb == "print-window") {
    if (args[0].empty()) return std::string("an empty title");
    line.title = args[0];
  } else if (verb == "cad-start") {
    // The drawing name itself is not checked, and --spyglass may repeat. --viewports takes the
    // next word as 1 to 16, at most two digits, so "016" fails. Nothing is stored in the line; the
    // runner receives the args.
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--spyglass") continue;
      if (args[i] != "--viewports" || i + 1 >= args.size()) return "\"" + args[i] + "\": usage: cad-start DRAWING.dxf [--viewports N] [--spyglass]";
      const std::string& n = args[++i];
      if (!IsNumber(n) || n.size() > 2 || std::atoi(n.c_str()) < 1 || std::atoi(n.c_str()) > 16)
        return "\"" + n + "\" is no number of viewports (1 to 16)";
    }
  } else if (verb == "cad-zoom-box") {
    for (const std::string& text : args) {
      if (!IsNumber(text) || text.size() > 5) return "\"" + text + "\" is no SpyGlass coordinate (whole pixels from 0)";
      line.points.push_back(std::atoi(text.c_str()));
    }
    // The points are X0 Y0 X1 Y1 and the box must be strictly wider and taller than nothing, so "0
    // 0 0 5" fails.
    if (line.points[0] >= line.points[2] || line.points[1] >= line.points[3])
      return std::string("the box needs X0 < X1 and Y0 < Y1");
  } else if (verb == "tab" || verb == "tree" || verb == "tree-menu") {
    for (const std::string& text : args)
      if (text.empty()) return std::string("an empty title");
  }
  return std::nullopt;
}

}  // namespace

// For example "a.txt:3: click 5", then a new line with two spaces of indent and the reason.
std::string Failure::Describe() const {
  return file + ":" + std::to_string(number) + ": " + text + "\n  " + why;
}

// Lines end at LF and a trailing CR is dropped, so CRLF files read alike. Numbers count every
// line, blank and comment ones too. A final line end adds no empty line. Parsing stops at the
// first failure; the lines read before it stay in the result.
Parsed Parse(const std::string& file, const std::string& source) {
  Parsed parsed;
  int number = 0;
  for (size_t start = 0; start < source.size();) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    Line line;
    line.number = ++number;
    line.text = source.substr(start, end - start);
    start = end + 1;
    if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
    std::vector<Word> words;
    auto fail = [&](const std::string& why) {
      size_t first = line.text.find_first_not_of(" \t");
      parsed.failure = Failure{file, line.number, first == std::string::npos ? "" : line.text.substr(first), why};
      return parsed;
    };
    // Split fails on an unclosed quote, a quote inside a word, or a quoted text run into the next
    // word. When it does, the failure quotes the line from its first non-blank character to the
    // end, comment included, because line.text has not been trimmed yet.
    if (auto error = Split(line.text, &words)) return fail(*error);
    if (words.empty()) continue;
    // The text becomes the span from the first word to the last, without leading blanks or a
    // trailing comment. The offsets are shifted to match, so Check can cut line.text by them.
    line.text = line.text.substr(words.front().begin, words.back().end - words.front().begin);
    for (Word& word : words) word.begin -= words.front().begin, word.end -= words.front().begin;
    if (words[0].quoted) return fail("a line starts with a verb, not a quoted text");
    line.verb = words[0].text;
    const Verb* verb = nullptr;
    for (const Verb& known : kVerbs)
      if (line.verb == known.name) verb = &known;
    if (!verb) return fail("unknown verb \"" + line.verb + "\" (the verbs: " + VerbNames() + ")");
    for (size_t i = 1; i < words.size(); ++i) line.args.push_back(words[i].text);
    int count = static_cast<int>(line.args.size());
    // count leaves out the verb word itself.
    if (count < verb->minArgs || count > verb->maxArgs) return fail(std::string("usage: ") + verb->usage);
    if (auto error = Check(line, words)) return fail(*error);
    parsed.lines.push_back(std::move(line));
  }
  return parsed;
}

}  // namespace ovx::scenario
