// Reading scripts: "<ms> <action> <arguments>" a line; blank lines and lines starting with
// # are skipped.
#include <cctype>
#include <charconv>
#include <sstream>

#include "ce/text.h"
#include "script/script.h"

namespace ce::script {
namespace {

using Kind = Action::Kind;

// One entry of the key table: the name a script writes, the virtual key, and the character that
// key brings, where 0 means it brings none.
struct KeyName {
  const char* name;
  UINT key;
  char16_t character;
};
// ReadKey compares names exactly and case-sensitively, so "return" or "RETURN" is not found here
// and then fails the single-character rule too.
constexpr KeyName kKeys[] = {
    {"Return", VK_RETURN, u'\r'}, {"Escape", VK_ESCAPE, 0x1B}, {"Tab", VK_TAB, u'\t'},  {"Space", VK_SPACE, u' '},
    {"Back", VK_BACK, 0x08},      {"Delete", VK_DELETE, 0},    {"Left", VK_LEFT, 0},    {"Up", VK_UP, 0},
    {"Right", VK_RIGHT, 0},       {"Down", VK_DOWN, 0},        {"Prior", VK_PRIOR, 0},  {"Next", VK_NEXT, 0},
    {"Home", VK_HOME, 0},         {"End", VK_END, 0},
};

// Trim keeps the view into the same buffer, so a Windows line ending's '\r' is dropped as white
// space.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits off the first word of `rest`.
std::string_view Word(std::string_view& rest) {
  // Trimming before and after leaves `rest` empty exactly when nothing follows the word; "  tap 10
  // 20 " gives "tap" and leaves "10 20".
  rest = Trim(rest);
  size_t end = 0;
  while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
  std::string_view word = rest.substr(0, end);
  rest = Trim(rest.substr(end));
  return word;
}

template <class T>
bool Number(std::string_view word, T& value) {
  // Only a fully consumed word counts: "12ms" and an empty word fail, and a value out of T's range
  // fails through from_chars' range error.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc() && end == word.data() + word.size();
}

// "shift+" prefixes, then a key name, a letter or a digit.
bool ReadKey(std::string_view name, Action& action) {
  constexpr std::string_view kShift = "shift+";
  // The strict size check leaves a bare "shift+" as the name, which then matches nothing and
  // fails.
  while (name.size() > kShift.size() && name.substr(0, kShift.size()) == kShift) {
    action.shift = true;
    name.remove_prefix(kShift.size());
  }
  for (const KeyName& key : kKeys) {
    if (name != key.name) continue;
    action.key = key.key;
    action.character = key.character;
    return true;
  }
  // Any other name must be one letter or digit: "q" gives key 'Q' and character 'q', "shift+q"
  // gives 'Q' and 'Q', and "7" gives '7' whether shifted or not.
  if (name.size() != 1 || !std::isalnum(static_cast<unsigned char>(name[0]))) return false;
  const auto c = static_cast<unsigned char>(name[0]);
  action.key = static_cast<UINT>(std::toupper(c));
  if (std::isdigit(c))
    action.character = c;
  else
    action.character = static_cast<char16_t>(action.shift ? std::toupper(c) : std::tolower(c));
  return true;
}

// "window TITLE", "class NAME", "title TEXT", "messagebox [TEXT]" or "writes COMn: COUNT";
// answers a description of what is wrong, or empty.
std::string ReadCondition(std::string_view rest, Condition& condition) {
  using Wanted = Condition::Kind;
  struct Name {
    const char* name;
    Wanted kind;
  };
  // Names are distinct, so the loop below finds at most one.
  static constexpr Name kConditions[] = {{"window", Wanted::kWindow},
                                         {"class", Wanted::kClass},
                                         {"title", Wanted::kTitle},
                                         {"messagebox", Wanted::kMessageBox},
                                         {"writes", Wanted::kWrites}};
  const std::string_view word = Word(rest);
  const Name* found = nullptr;
  for (const Name& n : kConditions)
    if (word == n.name) found = &n;
  if (!found) return "wait for what: window, class, title, messagebox or writes";
  condition.kind = found->kind;
  if (condition.kind == Wanted::kWrites) {
    const std::string_view device = Word(rest), count = Word(rest);
    // The device must be exactly five characters, "COM1:" to "COM4:"; "COM3:" gives port 3.
    const bool port = device.size() == 5 && device.substr(0, 3) == "COM" && device[3] >= '1' && device[3] <= '4' &&
                      device[4] == ':';
    // The count must be a whole number from 1, and nothing may follow it.
    if (!port || !Number(count, condition.count) || condition.count == 0 || !rest.empty())
      return "wait writes needs a port COM1: to COM4: and a count from 1";
    condition.port = device[3] - '0';
    return {};
  }
  // Only messagebox may go without text; it then keeps an empty text.
  if (rest.empty() && condition.kind != Wanted::kMessageBox) return "wait " + std::string(word) + " needs a text";
  // Everything after the condition's word becomes the text, inner spaces kept.
  condition.text = Utf16FromUtf8(rest);
  return {};
}

// Reads the action's arguments; answers a description of what is wrong, or empty.
std::string ReadArguments(std::string_view verb, std::string_view rest, Action& action) {
  struct Verb {
    const char* name;
    Kind kind;
  };
  static constexpr Verb kVerbs[] = {{"tap", Kind::kTap},     {"down", Kind::kDown},   {"move", Kind::kMove},
                                    {"up", Kind::kUp},       {"key", Kind::kKey},     {"text", Kind::kText},
                                    {"press", Kind::kPress}, {"shot", Kind::kShot},   {"close", Kind::kClose},
                                    {"quit", Kind::kQuit},   {"wait", Kind::kWait}};
  const Verb* found = nullptr;
  for (const Verb& v : kVerbs)
    if (verb == v.name) found = &v;
  if (!found) return "unknown action \"" + std::string(verb) + "\"";
  action.kind = found->kind;
  switch (action.kind) {
    case Kind::kTap:
    case Kind::kDown:
    case Kind::kMove:
    case Kind::kUp: {
      const std::string_view x = Word(rest), y = Word(rest);
      if (!Number(x, action.point.x) || !Number(y, action.point.y) || !rest.empty())
        return std::string(verb) + " needs two whole numbers X Y";
      return {};
    }
    case Kind::kKey:
      // Exactly one word names the key; anything after it makes the key unknown.
      if (const std::string_view name = Word(rest); !rest.empty() || !ReadKey(name, action))
        return "unknown key \"" + std::string(name) + "\"";
      return {};
    case Kind::kText:
    case Kind::kPress:
      if (rest.empty()) return std::string(verb) + " needs a text";
      action.text = Utf16FromUtf8(rest);
      return {};
    case Kind::kShot:
      if (rest.empty()) return "shot needs a file name";
      action.path = std::string(rest);
      return {};
    case Kind::kClose:
    case Kind::kQuit:
      // An empty string means no problem, as everywhere in these readers.
      return rest.empty() ? std::string() : std::string(verb) + " takes no arguments";
    case Kind::kWait:
      return ReadCondition(rest, action.condition);
  }
  return {};
}

}  // namespace

// Line numbers count every line, blank and comment lines included, so problems point at the file's
// own lines; a faulty line is reported and dropped while the rest are kept in file order, with
// their times not checked for order.
std::vector<Action> Parse(const std::string& text, std::vector<Problem>& problems) {
  std::vector<Action> actions;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string_view rest = Trim(line);
    if (rest.empty() || rest.front() == '#') continue;
    Action action;
    action.line = number;
    // "200 tap 10 20" gives a time of 200, the verb tap and the point (10, 20); a first word that
    // is not a whole number rejects the line.
    if (!Number(Word(rest), action.at)) {
      problems.push_back({number, "a line starts with its time in milliseconds"});
      continue;
    }
    const std::string_view verb = Word(rest);
    // The verb is matched before its arguments are read, so an unknown verb is the only problem
    // reported for its line.
    if (std::string problem = ReadArguments(verb, rest, action); !problem.empty()) {
      problems.push_back({number, problem});
      continue;
    }
    actions.push_back(std::move(action));
  }
  return actions;
}

}  // namespace ce::script
