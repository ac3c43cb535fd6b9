/*
 * Compiles a resource script into a list of resources (type, number, bytes) and the files it read.
 * Run tokenizes each line and dispatches on its first word. BITMAP and ICON are single lines that
 * hand a file to the image loaders; DIALOG consumes the following lines up to END and builds a
 * template. A Statement reads each line's words in order and keeps only the first thing it failed
 * to find, and Compiler turns that into a "path:line: reason" message. Add refuses a second
 * resource with the same type and number.
 */
#include "script.h"

#include <cctype>
#include <cmath>
#include <set>

#include "ce/messages.h"
#include "ce/resources.h"
#include "dialog_template.h"
#include "images.h"
#include "lines.h"
#include "styles.h"
#include "utf.h"

namespace rc {
namespace {

constexpr uint16_t kBitmap = 2, kIcon = 3, kDialog = 5, kGroupIcon = 14;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The words of one statement, read left to right; the first failure says what was expected.
class Statement {
 public:
  // Keyword reads token 0 and so needs at least one token; Run and Dialog skip empty lines before
  // building a Statement.
  explicit Statement(std::vector<art::Token> tokens) : tokens_(std::move(tokens)) {}

  std::string Keyword() const { return Upper(tokens_[0].text); }
  bool More() const { return next_ < tokens_.size(); }
  bool NextIs(const std::string& keyword) const {
    return More() && !tokens_[next_].quoted && Upper(tokens_[next_].text) == keyword;
  }
  void Skip() { ++next_; }

  // Accepts any form ParseNumber reads, as long as the value is whole and in range: "0x10" gives
  // 16, while "2.5" and quoted texts fail.
  bool Number(long* value, long low, long high) {
    double v = 0;
    if (!More() || tokens_[next_].quoted || !art::ParseNumber(tokens_[next_].text, &v) || v != std::floor(v) ||
        v < low || v > high)
      return Expected("a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    *value = static_cast<long>(v);
    ++next_;
    return true;
  }
  // Narrows after the range check, so the bounds given must fit T.
  template <class T>
  bool Number(T* value, long low, long high) {
    long v = 0;
    if (!Number(&v, low, high)) return false;
    *value = static_cast<T>(v);
    return true;
  }
  bool Text(std::u16string* text) {
    if (!More() || !tokens_[next_].quoted) return Expected("a text in double quotes");
    // Stored as UTF-16, the form the dialog template writes.
    if (!art::Utf8ToUtf16(tokens_[next_].text, text)) return Expected("UTF-8 text");
    ++next_;
    return true;
  }
  bool File(std::string* name) {
    if (!More() || !tokens_[next_].quoted) return Expected("a file name in double quotes");
    *name = tokens_[next_++].text;
    return true;
  }
  // A control's class: a predefined class by its bare name, any other by a quoted name.
  bool WindowClass(ce::NameOrNumber* field) {
    static const char* const kPredefined[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    if (More() && !tokens_[next_].quoted) {
      for (size_t i = 0; i < std::size(kPredefined); ++i)
        if (Upper(tokens_[next_].text) == kPredefined[i]) {
          // Predefined classes are numbered from CE_DLG_CLASS_BUTTON in the list's order, so EDIT
          // becomes CE_DLG_CLASS_BUTTON + 1.
          field->number = static_cast<WORD>(CE_DLG_CLASS_BUTTON + i);
          ++next_;
          return true;
        }
      // An unquoted word that is not a predefined class is an error, not a class name.
      return Expected("BUTTON, EDIT, STATIC, LISTBOX, SCROLLBAR, COMBOBOX or a class name in double quotes");
    }
    return Text(&field->name);
  }
  // A control's text, or #N for a resource number (the bitmap of a picture).
  bool TextOrNumber(ce::NameOrNumber* field) {
    // "#5" names resource 5. A # followed by a blank starts a comment, so the number must follow
    // the # directly.
    if (More() && !tokens_[next_].quoted && tokens_[next_].text.starts_with("#")) {
      // Erasing the # in place lets Number quote just the digits if they are wrong.
      tokens_[next_].text.erase(0, 1);
      return Number(&field->number, 1, 65535);
    }
    return Text(&field->name);
  }
  // NAME | NAME | NUMBER | NOT NAME ..., added to `style`; stops before `stop` or the end.
  bool Style(DWORD* style, const std::string& stop) {
    bool first = true;
    // For "WS_CHILD | NOT WS_VISIBLE", the first word is ORed in, the bar is consumed, then NOT
    // clears the visible bit. An empty stop never matches a word, so the rest of the line is read.
    while (More() && !NextIs(stop)) {
      if (!first && !Bar()) return false;
      first = false;
      const bool remove = NextIs("NOT");
      if (remove) Skip();
      if (!More() || tokens_[next_].quoted) return Expected("a style name or number");
      double number = 0;
      // A word is tried as a number first, then as a style name; a number is cut to 32 bits.
      std::optional<uint32_t> value = art::ParseNumber(tokens_[next_].text, &number)
                                          ? std::optional<uint32_t>(static_cast<uint32_t>(number))
                                          : StyleValue(tokens_[next_].text);
      if (!value) return Expected("a known style name");
      *style = remove ? (*style & ~*value) : (*style | *value);
      ++next_;
    }
    if (first) return Expected("a style");
    return true;
  }
  // Succeeds only when every word has been used.
  bool End() { return !More() || Expected("the end of the line"); }
  const std::string& Problem() const { return problem_; }

 private:
  bool Bar() {
    if (!More() || tokens_[next_].text != "|" || tokens_[next_].quoted) return Expected("|");
    ++next_;
    return true;
  }
  // Keeps only the first problem, so a later check such as End cannot hide the real cause.
  bool Expected(const std::string& what) {
    if (problem_.empty())
      problem_ = More() ? "expected " + what + " instead of \"" + tokens_[next_].text + "\"" : "expected " + what;
    return false;
  }
  std::vector<art::Token> tokens_;
  // Starts at 1 because token 0 is the keyword.
  size_t next_ = 1;
  std::string problem_;
};

class Compiler {
 public:
  // Holds references to the caller's script and error. CompileScript clears both first, so an
  // empty error_ means no failure has been reported yet.
  Compiler(Script* script, std::string* error) : script_(*script), error_(*error) {}

  bool Run(const std::string& path) {
    std::vector<art::SourceLine> lines;
    if (!art::ReadLines(path, &lines)) return Fail(path, 0, "cannot read the script");
    // The script is recorded before any file it names, so it stays first in the list.
    script_.files.push_back(path);
    folder_ = art::FolderOf(path);
    path_ = path;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::vector<art::Token> tokens;
      std::string problem;
      if (!art::Tokenize(lines[i].raw, &tokens, &problem)) return Fail(path, lines[i].number, problem);
      if (tokens.empty()) continue;
      Statement statement(std::move(tokens));
      line_ = lines[i].number;
      const std::string keyword = statement.Keyword();
      bool ok = false;
      if (keyword == "BITMAP") {
        ok = Bitmap(statement);
      } else if (keyword == "ICON") {
        ok = Icon(statement);
      } else if (keyword == "DIALOG") {
        // Dialog moves i to its END line, so this loop resumes after the dialog.
        ok = Dialog(statement, lines, &i);
      } else {
        problem = "expected BITMAP, ICON or DIALOG";
      }
      // Parsing failures leave error_ empty and are reported here from the statement's problem.
      // Failures in loading files or in Add have already set error_ and pass through unchanged.
      if (!ok)
        return error_.empty() ? Fail(path, line_, problem.empty() ? statement.Problem() : problem) : false;
    }
    return true;
  }

 private:
  bool Fail(const std::string& path, int line, const std::string& reason) {
    error_ = path + ":" + std::to_string(line) + ": " + reason;
    return false;
  }
  // A failure of a file the script names, reported at the script's line.
  bool FileFailed(const std::string& reason) { return Fail(path_, line_, reason); }

  bool Add(uint16_t type, uint16_t id, std::vector<uint8_t> data) {
    // Numbers need only be unique per type, so a BITMAP and an ICON may both be number 1.
    if (!used_.insert({type, id}).second) return Fail(path_, line_, "number " + std::to_string(id) + " is used twice");
    script_.resources.push_back({type, id, std::move(data)});
    return true;
  }

  bool Bitmap(Statement& s) {
    uint16_t id = 0;
    std::string file, problem;
    Bytes dib;
    if (!s.Number(&id, 1, 65535) || !s.File(&file) || !s.End()) return false;
    if (!LoadBitmapFile(folder_ + file, &dib, &script_.files, &problem)) return FileFailed(problem);
    return Add(kBitmap, id, std::move(dib));
  }

  // An icon is a directory resource naming one image resource per size.
  bool Icon(Statement& s) {
    uint16_t id = 0;
    std::string file, problem;
    std::vector<Bytes> images;
    if (!s.Number(&id, 1, 65535) || !s.File(&file) || !s.End()) return false;
    if (!LoadIconFile(folder_ + file, &images, &script_.files, &problem)) return FileFailed(problem);
    // The directory header: two zero bytes, type 1, then the image count, low byte first.
    Bytes directory{0, 0, 1, 0, static_cast<uint8_t>(images.size()), static_cast<uint8_t>(images.size() >> 8)};
    for (Bytes& image : images) {
      // nextIcon_ numbers images across all ICON statements from 1; after 65535 it wraps to 0 and
      // no further image can be numbered.
      if (nextIcon_ == 0) return FileFailed("too many icon images");
      const auto get = [&image](size_t at) { return image[at] | (image[at + 1] << 8); };
      const uint32_t size = static_cast<uint32_t>(image.size());
      // Each 14-byte entry holds the width's low byte from DIB offset 4 (256 wraps to 0), and half
      // the height from offset 8, since an icon DIB counts image and mask rows. Then come colour
      // count and reserved 0, planes 1, the bit count from offset 14, the image's size and its
      // number. A 32-pixel image of 1088 bytes gives width 32, height 64/2 = 32 and size bytes
      // 0x40 0x04 0 0.
      const uint8_t entry[14] = {static_cast<uint8_t>(get(4)),      static_cast<uint8_t>(get(8) / 2),
                                 0,                                 0,
                                 1,                                 0,
                                 static_cast<uint8_t>(get(14)),     0,
                                 static_cast<uint8_t>(size),        static_cast<uint8_t>(size >> 8),
                                 static_cast<uint8_t>(size >> 16),  static_cast<uint8_t>(size >> 24),
                                 static_cast<uint8_t>(nextIcon_),   static_cast<uint8_t>(nextIcon_ >> 8)};
      directory.insert(directory.end(), std::begin(entry), std::end(entry));
      if (!Add(kIcon, nextIcon_++, std::move(image))) return false;
    }
    return Add(kGroupIcon, id, std::move(directory));
  }

  bool Dialog(Statement& head, const std::vector<art::SourceLine>& lines, size_t* index) {
    uint16_t id = 0;
    // The DIALOG line takes only the number; everything else comes on the following lines.
    if (!head.Number(&id, 1, 65535) || !head.End()) return false;
    ce::DialogTemplate dialog;
    bool placed = false;
    for (++*index; *index < lines.size(); ++*index) {
      std::vector<art::Token> tokens;
      std::string problem;
      // line_ follows each line read, so errors point at the line inside the dialog.
      line_ = lines[*index].number;
      if (!art::Tokenize(lines[*index].raw, &tokens, &problem)) return FileFailed(problem);
      if (tokens.empty()) continue;
      Statement s(std::move(tokens));
      const std::string keyword = s.Keyword();
      bool ok = false;
      if (keyword == "END") {
        if (!s.End()) return FileFailed(s.Problem());
        // POSITION is the only required statement; the others leave the template's defaults.
        if (!placed) return FileFailed("the dialog has no POSITION");
        if (dialog.items.size() > 65535) return FileFailed("too many controls");
        return Add(kDialog, id, BuildDialogTemplate(dialog));
      } else if (keyword == "POSITION") {
        ok = Place(s, &dialog.x, &dialog.y, &dialog.cx, &dialog.cy) && s.End();
        placed = ok;
      } else if (keyword == "STYLE") {
        ok = s.Style(&dialog.style, "") && s.End();
      } else if (keyword == "EXSTYLE") {
        ok = s.Style(&dialog.exStyle, "") && s.End();
      } else if (keyword == "CAPTION") {
        ok = s.Text(&dialog.caption) && s.End();
      } else if (keyword == "CLASS") {
        ok = s.Text(&dialog.windowClass.name) && s.End();
      } else if (keyword == "FONT") {
        // DS_SETFONT is set even when the line fails, but that failure ends the compile anyway.
        ok = s.Number(&dialog.pointSize, 1, 72) && s.Text(&dialog.faceName) && s.End();
        dialog.style |= DS_SETFONT;
      } else if (keyword == "CONTROL") {
        ce::DialogItemTemplate item;
        // Controls start as visible children; STYLE ORs into this, and NOT can remove either bit.
        item.style = WS_CHILD | WS_VISIBLE;
        // After CONTROL come the class, the text, the id from -1 to 65535, then the position and
        // size.
        ok = s.WindowClass(&item.windowClass) && s.TextOrNumber(&item.text) && s.Number(&item.id, -1, 65535) &&
             Place(s, &item.x, &item.y, &item.cx, &item.cy);
        // STYLE must come before EXSTYLE, and its list stops at the EXSTYLE keyword.
        if (ok && s.NextIs("STYLE")) {
          s.Skip();
          ok = s.Style(&item.style, "EXSTYLE");
        }
        if (ok && s.NextIs("EXSTYLE")) {
          s.Skip();
          ok = s.Style(&item.exStyle, "");
        }
        ok = ok && s.End();
        dialog.items.push_back(std::move(item));
      } else {
        problem = "expected POSITION, STYLE, EXSTYLE, CAPTION, CLASS, FONT, CONTROL or END";
      }
      if (!ok) return FileFailed(problem.empty() ? s.Problem() : problem);
    }
    // Running out of lines inside a dialog is reported at the last line read.
    return FileFailed("DIALOG without END");
  }

  static bool Place(Statement& s, SHORT* x, SHORT* y, SHORT* cx, SHORT* cy) {
    // Positions may be negative; sizes may not.
    return s.Number(x, -32768, 32767) && s.Number(y, -32768, 32767) && s.Number(cx, 0, 32767) &&
           s.Number(cy, 0, 32767);
  }

  Script& script_;
  std::string& error_;
  std::string path_, folder_;
  int line_ = 0;
  uint16_t nextIcon_ = 1;
  std::set<std::pair<uint16_t, uint16_t>> used_;
};

}  // namespace

bool CompileScript(const std::string& path, Script* script, std::string* error) {
  *script = Script{};
  // Both outputs start empty, so nothing from an earlier call remains.
  error->clear();
  return Compiler(script, error).Run(path);
}

}  // namespace rc
