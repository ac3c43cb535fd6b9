/*
 * Interprets an artwork description line by line and draws its pictures into an Artwork. Run reads
 * a file, splits each line into tokens and hands them to Command. Command reads its arguments
 * through Args and either changes interpreter state (colours, keys, fonts, smoothing, origin,
 * depth) or draws on the latest image through the shape functions and Fill. All state lives on the
 * one Interpreter, so colours, keys, fonts and the origin set in an included file stay in force
 * after the include returns. An image command must come before any drawing command, and
 * LoadArtwork resets the result before running.
 */
#include "artwork.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "lines.h"
#include "utf.h"

namespace art {
namespace {

// Largest width or height an image may have; coordinates are also bounded by four times this.
constexpr int kMaxSide = 4096;
// Deepest include nesting accepted; the top file is depth 0, so this also stops a file that
// includes itself from recursing without end.
constexpr int kMaxIncludeDepth = 8;

// One character of a font: its rows are drawn as given, and width, the length of the longest row,
// sets how far text advances after it.
struct Glyph {
  int width = 0;
  std::vector<std::string> rows;  // '#' set, '.' clear
};
using Font = std::map<char32_t, Glyph>;

// The arguments of one command, read left to right; the first failure names what was expected.
class Args {
 public:
  // Keeps references, not copies, to the tokens and the colour names, so an Args must not outlive
  // them.
  Args(const std::vector<Token>& tokens, const std::map<std::string, Colour>& colours)
      : tokens_(tokens), colours_(colours) {}

  // Quoted tokens are refused, so "12" in quotes is text and never a number.
  bool Number(double* value) {
    if (!More() || tokens_[next_].quoted || !ParseNumber(tokens_[next_].text, value)) return Expected("a number");
    ++next_;
    return true;
  }
  // Accepts only integral values in [low, high]; for image sides 0 or 2.5 is refused while 4096
  // passes. If Number itself fails, its message is the one kept.
  bool Whole(int* value, int low, int high) {
    double v = 0;
    if (!Number(&v) || v != std::floor(v) || v < low || v > high)
      return Expected("a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    *value = static_cast<int>(v);
    return true;
  }
  // Positions and sizes stay within a few canvas sides, so shapes never work on huge areas.
  bool Coordinate(double* value) {
    if (!Number(value) || std::fabs(*value) > 4.0 * kMaxSide) return Expected("a coordinate within ±16384");
    return true;
  }
  // An absent trailing argument yields the fallback; a present one must still be a valid
  // coordinate, so a bad value is reported rather than replaced.
  bool OptionalCoordinate(double* value, double fallback) {
    *value = fallback;
    return !More() || Coordinate(value);
  }
  // The word none is tested first, so a colour defined under that name is never looked up; defined
  // names come next, then #RRGGBB with hex digits in either case.
  bool Paint(Colour* colour) {
    if (!More() || tokens_[next_].quoted) return Expected("a colour");
    const std::string& text = tokens_[next_].text;
    if (text == "none") {
      *colour = kTransparent;
    } else if (auto named = colours_.find(text); named != colours_.end()) {
      *colour = named->second;
    } else if (text.size() == 7 && text[0] == '#' && text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      // Example: #FF8000 gives 0xFF8000, and the shifts with narrowing casts give r = 255, g =
      // 128, b = 0.
      const unsigned long rgb = std::stoul(text.substr(1), nullptr, 16);
      *colour = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), true};
    } else {
      return Expected("a colour (#RRGGBB, none or a colour name)");
    }
    ++next_;
    return true;
  }
  // Takes any token, quoted or not, so names and text may contain blanks when quoted.
  bool Word(std::string* text) {
    if (!More()) return Expected("a word or text");
    *text = tokens_[next_++].text;
    return true;
  }
  // Expected always returns false, so this is true only when every token has been used.
  bool End() { return !More() || Expected("the end of the line"); }
  bool More() const { return next_ < tokens_.size(); }
  const std::string& Problem() const { return problem_; }

 private:
  // Only the first failure is recorded, since a failing reader such as Number is often wrapped by
  // another (Whole, Coordinate) that then fails in turn.
  bool Expected(const std::string& what) {
    if (problem_.empty()) problem_ = "expected " + what + " as argument " + std::to_string(next_);
    return false;
  }
  const std::vector<Token>& tokens_;
  const std::map<std::string, Colour>& colours_;
  // Starts at 1 because token 0 is the command name.
  size_t next_ = 1;
  std::string problem_;
};

// An included file is looked for beside the including one, then in the tool's own library
// (its fonts), so descriptions anywhere can include "fonts/small.art".
std::string IncludePath(const std::string& from, const std::string& name) {
  // Absolute paths are used as they stand.
  if (name.starts_with("/")) return name;
  const std::string beside = FolderOf(from) + name;
  const std::string library = std::string(CE_ART_LIBRARY) + "/" + name;
  // The library path is chosen only when the neighbouring file is missing and the library one
  // exists; otherwise the neighbouring path is returned, so a missing include is reported under
  // that name.
  return std::filesystem::exists(beside) || !std::filesystem::exists(library) ? beside : library;
}

// Sets the reason and returns false, so a command can fail in a single return statement.
bool Refuse(std::string* problem, const std::string& reason) {
  *problem = reason;
  return false;
}

// Holds everything a description defines while it is drawn; one instance serves the top file and
// all of its includes.
class Interpreter {
 public:
  // Writes straight into the caller's Artwork and error string, both held by reference.
  Interpreter(Artwork* artwork, std::string* error) : art_(*artwork), error_(*error) {}

  // depth counts include levels. The file is added to files before its lines run, so included
  // files are listed after the file that names them.
  bool Run(const std::string& path, int depth) {
    std::vector<SourceLine> lines;
    // Checked before reading, so a too-deep include is refused without opening it.
    if (depth > kMaxIncludeDepth) return Fail(path, 0, "includes nested too deeply");
    if (!ReadLines(path, &lines)) return Fail(path, 0, "cannot read the file");
    art_.files.push_back(path);
    for (size_t i = 0; i < lines.size(); ++i) {
      std::vector<Token> tokens;
      std::string problem;
      if (!Tokenize(lines[i].raw, &tokens, &problem)) return Fail(path, lines[i].number, problem);
      // Blank and comment-only lines give no tokens.
      if (tokens.empty()) continue;
      Args args(tokens, colours_);
      const int number = lines[i].number;
      // Command gets the line index by pointer so block commands can consume their rows up to end.
      // If a nested include already set error_, that inner location is kept rather than replaced
      // by this line; otherwise a reason given through Refuse wins over the argument reader's
      // message.
      if (!Command(tokens[0].text, args, path, lines, &i, depth, &problem))
        return error_.empty() ? Fail(path, number, problem.empty() ? args.Problem() : problem) : false;
    }
    return true;
  }

 private:
  bool Fail(const std::string& path, int line, const std::string& reason) {
    error_ = path + ":" + std::to_string(line) + ": " + reason;
    return false;
  }

  // Rows of a pixels or glyph block, up to the line "end".
  static bool Block(const std::vector<SourceLine>& lines, size_t* index, std::vector<std::string>* rows,
                    std::string* problem) {
    // Starts at the line after the command; on success index rests on the end line, so Run's own
    // increment steps past it. Rows are only trimmed, never tokenized, so a # in them is not a
    // comment.
    for (++*index; *index < lines.size(); ++*index) {
      std::string row = Trim(lines[*index].raw);
      if (row == "end") return true;
      rows->push_back(std::move(row));
    }
    *problem = "block without \"end\"";
    return false;
  }

  // Drawing always goes to the most recently started image.
  Canvas* Current(std::string* problem) {
    if (art_.images.empty()) {
      *problem = "draw before \"image\"";
      return nullptr;
    }
    return &art_.images.back();
  }

  // Paints one colour wherever the shape is, smoothed when smooth is on.
  void Shape(Canvas& canvas, Bounds bounds, const Inside& inside, Colour colour) {
    Fill(canvas, bounds, inside, [colour](double, double) { return colour; }, smooth_);
  }

  // Settings commands are handled first and need no image. Every drawing command then draws on the
  // current image, with positions shifted by the origin except for copy.
  bool Command(const std::string& name, Args& a, const std::string& path, const std::vector<SourceLine>& lines,
               size_t* index, int depth, std::string* problem) {
    double x = 0, y = 0, w = 0, h = 0, r = 0, t = 0, x2 = 0, y2 = 0;
    Colour c, c2;
    std::string word, text;
    if (name == "include") {
      if (!a.Word(&word) || !a.End()) return false;
      return Run(IncludePath(path, word), depth + 1);
    }
    if (name == "colour" || name == "color") {
      if (!a.Word(&word) || !a.Paint(&c) || !a.End()) return false;
      colours_[word] = c;
      return true;
    }
    if (name == "key") {
      std::u32string key;
      if (!a.Word(&word) || !a.Paint(&c) || !a.End()) return false;
      if (!DecodeUtf8(word, &key) || key.size() != 1) return Refuse(problem, "a key is one character");
      keys_[key[0]] = c;
      return true;
    }
    if (name == "smooth") {
      if (!a.Word(&word) || !a.End()) return false;
      if (word != "on" && word != "off") return Refuse(problem, "smooth takes on or off");
      smooth_ = word == "on";
      return true;
    }
    if (name == "depth") {
      int bits = 0;
      if (!a.Whole(&bits, 8, 24) || !a.End()) return false;
      if (bits != 8 && bits != 24) return Refuse(problem, "depth is 24 or 8");
      art_.depth = bits;
      return true;
    }
    if (name == "image") {
      int width = 0, height = 0;
      if (!a.Whole(&width, 1, kMaxSide) || !a.Whole(&height, 1, kMaxSide) || !a.End()) return false;
      art_.images.emplace_back(width, height);
      return true;
    }
    if (name == "origin") {
      if (!a.Coordinate(&x) || !a.Coordinate(&y) || !a.End()) return false;
      originX_ = x;
      originY_ = y;
      return true;
    }
    if (name == "glyph") {
      std::u32string key;
      std::vector<std::string> rows;
      if (!a.Word(&word) || !a.Word(&text) || !a.End()) return false;
      if (!DecodeUtf8(text, &key) || key.size() != 1) return Refuse(problem, "a glyph is one character");
      if (!Block(lines, index, &rows, problem)) return false;
      Glyph glyph;
      for (const std::string& row : rows) {
        if (row.find_first_not_of("#.") != std::string::npos) return Refuse(problem, "glyph rows hold # and .");
        glyph.width = std::max(glyph.width, static_cast<int>(row.size()));
      }
      glyph.rows = std::move(rows);
      fonts_[word][key[0]] = std::move(glyph);
      return true;
    }

    // Checked before the image test, so a misspelt command is reported as unknown rather than as
    // drawing before an image.
    static const std::set<std::string> kDrawing = {"fill",     "rect",      "frame",  "round", "roundframe",
                                                   "circle",   "ring",      "line",   "text",  "hgradient",
                                                   "vgradient", "radial",   "pixels", "copy",  "poly"};
    if (!kDrawing.contains(name)) return Refuse(problem, "unknown command \"" + name + "\"");
    Canvas* canvas = Current(problem);
    if (!canvas) return false;
    const double W = canvas->Width(), H = canvas->Height();
    if (name == "fill") {
      if (!a.Paint(&c) || !a.End()) return false;
      Shape(*canvas, {0, 0, W, H}, RectShape(0, 0, W, H), c);
    } else if (name == "rect" || name == "frame") {
      if (!a.Coordinate(&x) || !a.Coordinate(&y) || !a.Coordinate(&w) || !a.Coordinate(&h) || !a.Paint(&c)) return false;
      // The thickness t defaults to 1 and is used only by frame.
      if (!a.OptionalCoordinate(&t, 1) || !a.End()) return false;
      x += originX_;
      y += originY_;
      Inside shape = RectShape(x, y, w, h);
      // Example: frame 0 0 10 10 c 2 keeps the 10×10 square minus the 6×6 square at (2, 2), a
      // border two pixels wide.
      if (name == "frame") shape = Difference(shape, RectShape(x + t, y + t, w - 2 * t, h - 2 * t));
      Shape(*canvas, {x, y, x + w, y + h}, shape, c);
    } else if (name == "round" || name == "roundframe") {
      if (!a.Coordinate(&x) || !a.Coordinate(&y) || !a.Coordinate(&w) || !a.Coordinate(&h) || !a.Coordinate(&r) ||
          !a.Paint(&c) || !a.OptionalCoordinate(&t, 1) || !a.End())
        return false;
      x += originX_;
      y += originY_;
      Inside shape = RoundRectShape(x, y, w, h, r);
      // The inner corner radius shrinks by t so the border keeps its width around the corners.
      if (name == "roundframe") shape = Difference(shape, RoundRectShape(x + t, y + t, w - 2 * t, h - 2 * t, r - t));
      Shape(*canvas, {x, y, x + w, y + h}, shape, c);
    } else if (name == "circle" || name == "ring") {
      if (!a.Coordinate(&x) || !a.Coordinate(&y) || !a.Coordinate(&r) || !a.Paint(&c) ||
          !a.OptionalCoordinate(&t, 1) || !a.End())
        return false;
      x += originX_;
      y += originY_;
      Inside shape = CircleShape(x, y, r);
      // Example: a ring of radius 5 and thickness 1 keeps points whose distance from the centre is
      // above 4 and at most 5.
      if (name == "ring") shape = Difference(shape, CircleShape(x, y, r - t));
      Shape(*canvas, {x - r, y - r, x + r, y + r}, shape, c);
    } else if (name == "line") {
      if (!a.Coordinate(&x) || !a.Coordinate(&y) || !a.Coordinate(&x2) || !a.Coordinate(&y2) || !a.Paint(&c) ||
          !a.OptionalCoordinate(&t, 1) || !a.End())
        return false;
      x += originX_, y += originY_, x2 += originX_, y2 += originY_;
      // Ends name pixels, so the line runs between their centres.
      const double m = t / 2 + 1;
      // The margin m covers half the thickness plus the round caps, and the extra 1 on the right
      // and bottom reaches the pixel whose centre is the end. Example: from x 2 to 8 with t 1, m
      // is 1.5 and columns 0 to 10 are tested.
      Shape(*canvas, {std::min(x, x2) - m, std::min(y, y2) - m, std::max(x, x2) + m + 1, std::max(y, y2) + m + 1},
            SegmentShape(x + 0.5, y + 0.5, x2 + 0.5, y2 + 0.5, t), c);
    } else if (name == "hgradient" || name == "vgradient") {
      if (!a.Coordinate(&x) || !a.Coordinate(&y) || !a.Coordinate(&w) || !a.Coordinate(&h) || !a.Paint(&c) ||
          !a.Paint(&c2) || !a.OptionalCoordinate(&r, 0) || !a.End())
        return false;
      // Mix always yields an opaque colour, so none is refused at either end.
      if (!c.opaque || !c2.opaque) return Refuse(problem, "gradients run between two colours");
      x += originX_;
      y += originY_;
      const bool across = name == "hgradient";
      // The optional r, default 0, rounds the corners of the gradient's rectangle.
      Fill(*canvas, {x, y, x + w, y + h}, RoundRectShape(x, y, w, h, r),
           [=](double px, double py) {
             const double span = across ? w : h;
             // Positions are measured at pixel centres so the first pixel gets exactly c and the
             // last exactly c2: with w 5, pixel 0 gives (0.5 - 0.5) / 4 = 0 and pixel 4 gives 4 /
             // 4 = 1. A span of 1 or less gives c throughout.
             return Mix(c, c2, span <= 1 ? 0 : ((across ? px - x : py - y) - 0.5) / (span - 1));
           },
           smooth_);
    } else if (name == "radial") {
      if (!a.Coordinate(&x) || !a.Coordinate(&y) || !a.Coordinate(&r) || !a.Paint(&c) || !a.Paint(&c2) || !a.End())
        return false;
      if (!c.opaque || !c2.opaque) return Refuse(problem, "gradients run between two colours");
      x += originX_;
      y += originY_;
      // The fraction is the distance from the centre over r, so c sits at the centre and c2 at the
      // rim; Mix clamps beyond it, and r of 0 or less gives c.
      Fill(*canvas, {x - r, y - r, x + r, y + r}, CircleShape(x, y, r),
           [=](double px, double py) { return Mix(c, c2, r <= 0 ? 0 : std::hypot(px - x, py - y) / r); }, smooth_);
    } else if (name == "text") {
      double spacing = 1;
      if (!a.Coordinate(&x) || !a.Coordinate(&y) || !a.Paint(&c) || !a.Word(&word) || !a.Word(&text) ||
          !a.OptionalCoordinate(&spacing, 1) || !a.End())
        return false;
      // Text and pixels work on whole pixels: positions and spacing are truncated to integers and
      // nothing is smoothed.
      return Text(*canvas, static_cast<int>(x + originX_), static_cast<int>(y + originY_), c, word, text, static_cast<int>(spacing), problem);
    } else if (name == "pixels") {
      std::vector<std::string> rows;
      // End is checked before the block is read, so a command line with extra arguments fails
      // before its rows are consumed.
      if (!a.Coordinate(&x) || !a.Coordinate(&y) || !a.End() || !Block(lines, index, &rows, problem)) return false;
      return Pixels(*canvas, static_cast<int>(x + originX_), static_cast<int>(y + originY_), rows, problem);
    } else if (name == "poly") {
      std::vector<double> points;
      if (!a.Paint(&c)) return false;
      // The colour comes first and the points run to the end of the line; an odd count fails when
      // the last y is missing.
      while (a.More()) {
        if (!a.Coordinate(&x) || !a.Coordinate(&y)) return false;
        points.push_back(x + originX_);
        points.push_back(y + originY_);
      }
      // Six numbers make three points, the fewest that enclose an area.
      if (points.size() < 6) return Refuse(problem, "a polygon has at least three points");
      // The bounds start at the first point and grow to enclose every vertex.
      Bounds bounds{points[0], points[1], points[0], points[1]};
      for (size_t i = 0; i < points.size(); i += 2) {
        bounds = {std::min(bounds.left, points[i]), std::min(bounds.top, points[i + 1]),
                  std::max(bounds.right, points[i]), std::max(bounds.bottom, points[i + 1])};
      }
      Shape(*canvas, bounds, PolygonShape(std::move(points)), c);
    } else {  // copy: absolute positions, whatever the origin
      double dx = 0, dy = 0;
      if (!a.Coordinate(&x) || !a.Coordinate(&y) || !a.Coordinate(&w) || !a.Coordinate(&h) || !a.Coordinate(&dx) ||
          !a.Coordinate(&dy) || !a.End())
        return false;
      // Positions and sizes are truncated to integers.
      Copy(*canvas, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h),
           static_cast<int>(dx), static_cast<int>(dy));
    }
    return true;
  }

  // Draws each character's glyph with its top-left at (x, y), then moves right by the glyph width
  // plus spacing. Only # cells are set, so . cells leave the picture untouched. A character
  // missing from the font fails the whole command.
  bool Text(Canvas& canvas, int x, int y, Colour colour, const std::string& fontName, const std::string& text,
            int spacing, std::string* problem) {
    const auto font = fonts_.find(fontName);
    if (font == fonts_.end()) return Refuse(problem, "no font \"" + fontName + "\"");
    std::u32string characters;
    if (!DecodeUtf8(text, &characters)) return Refuse(problem, "text is not UTF-8");
    for (char32_t ch : characters) {
      const auto glyph = font->second.find(ch);
      if (glyph == font->second.end()) {
        return Refuse(problem, "font \"" + fontName + "\" has no glyph for a character of \"" + text + "\"");
      }
      for (size_t row = 0; row < glyph->second.rows.size(); ++row)
        for (size_t col = 0; col < glyph->second.rows[row].size(); ++col)
          if (glyph->second.rows[row][col] == '#')
            canvas.Set(x + static_cast<int>(col), y + static_cast<int>(row), colour);
      // Example: a glyph of width 5 with spacing 1 puts the next character 6 pixels further on.
      x += glyph->second.width + spacing;
    }
    return true;
  }

  // Each character of a row is one pixel whose colour comes from keys_; Set replaces the pixel
  // outright with no blending, so a key of none makes it transparent.
  bool Pixels(Canvas& canvas, int x, int y, const std::vector<std::string>& rows, std::string* problem) {
    for (size_t row = 0; row < rows.size(); ++row) {
      std::u32string characters;
      if (!DecodeUtf8(rows[row], &characters)) return Refuse(problem, "pixel rows are not UTF-8");
      for (size_t col = 0; col < characters.size(); ++col) {
        const auto key = keys_.find(characters[col]);
        // Rows are numbered from 1 within the block.
        if (key == keys_.end()) return Refuse(problem, "pixel row " + std::to_string(row + 1) + " uses a character without a key");
        canvas.Set(x + static_cast<int>(col), y + static_cast<int>(row), key->second);
      }
    }
    return true;
  }

  // Reads from a snapshot, so when source and destination overlap the original pixels are copied,
  // not ones just written. Source pixels outside the canvas are skipped, and Set drops
  // destinations outside it.
  static void Copy(Canvas& canvas, int x, int y, int w, int h, int dx, int dy) {
    const Canvas before = canvas;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) {
        const int sx = x + col, sy = y + row;
        if (sx >= 0 && sy >= 0 && sx < before.Width() && sy < before.Height()) canvas.Set(dx + col, dy + row, before.At(sx, sy));
      }
  }

  Artwork& art_;
  std::string& error_;
  // Names defined by colour; Args consults them whenever it reads a colour.
  std::map<std::string, Colour> colours_;
  // Single characters defined by key, used by pixel blocks.
  std::map<char32_t, Colour> keys_;
  // Fonts by name, each mapping a character to its glyph; a later glyph for the same character
  // replaces the earlier one.
  std::map<std::string, Font> fonts_;
  // Set by smooth; it applies to shapes and gradients drawn afterwards.
  bool smooth_ = true;
  // Added to the positions of every drawing command except copy, so an included piece can
  // be drawn at several places.
  double originX_ = 0, originY_ = 0;
};

}  // namespace

// Clears the artwork and error first, so results of an earlier call never mix with this one; a
// description that makes no image is an error.
bool LoadArtwork(const std::string& path, Artwork* artwork, std::string* error) {
  *artwork = Artwork{};
  error->clear();
  Interpreter interpreter(artwork, error);
  if (!interpreter.Run(path, 0)) return false;
  if (artwork->images.empty()) {
    *error = path + ": no image";
    return false;
  }
  return true;
}

}  // namespace art
