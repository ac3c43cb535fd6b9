/*
 * Reads description files into numbered lines and splits a line into tokens, with helpers for
 * trimming, folders and numbers. A line ends at a # that stands alone as a word, so colours such
 * as #FF0000 stay words.
 */
#include "lines.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace art {

bool ReadLines(const std::string& path, std::vector<SourceLine>* lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  lines->clear();
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Drops the carriage return of CRLF line ends; lines are numbered from 1.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back({++number, line});
  }
  // Reaching end of file is not a failure; only a read error is.
  return !in.bad();
}

bool Tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error) {
  tokens->clear();
  size_t i = 0;
  // Positions past the end count as blank, so a lone # at the end of a line also starts a comment.
  const auto blank = [&line](size_t at) { return at >= line.size() || line[at] == ' ' || line[at] == '\t'; };
  while (i < line.size()) {
    if (blank(i)) {
      ++i;
    } else if (line[i] == '#' && blank(i + 1)) {
      break;
    } else if (line[i] == '|') {
      // A bar is always its own token, even with no blanks around it.
      tokens->push_back({"|", false});
      ++i;
    } else if (line[i] == '"') {
      Token token{"", true};
      for (++i;; ++i) {
        if (i >= line.size()) {
          *error = "unterminated text";
          return false;
        }
        if (line[i] == '"') break;
        if (line[i] != '\\') {
          token.text += line[i];
          continue;
        }
        // A backslash at the very end of the line reads as '\0' and is refused as an unknown
        // escape.
        switch (++i < line.size() ? line[i] : '\0') {
          case 'n': token.text += '\n'; break;
          case 't': token.text += '\t'; break;
          case '"': token.text += '"'; break;
          case '\\': token.text += '\\'; break;
          default: *error = "unknown escape in text"; return false;
        }
      }
      ++i;
      tokens->push_back(std::move(token));
    } else {
      Token token;
      while (!blank(i) && line[i] != '"' && line[i] != '|') token.text += line[i++];
      tokens->push_back(std::move(token));
    }
  }
  return true;
}

std::string Trim(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // Keeps the trailing slash so a name can be appended: a/b.art gives a/, and a path with no slash
  // gives an empty folder.
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool ParseNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    // A hex digit must follow 0x, which stops strtoull from accepting a sign or blank there.
    if (!std::isxdigit(static_cast<unsigned char>(text[2]))) return false;
    *value = static_cast<double>(std::strtoull(text.c_str() + 2, &end, 16));
  } else {
    *value = std::strtod(text.c_str(), &end);
  }
  // The whole text must be used, and inf, nan and magnitudes beyond the largest 32-bit unsigned
  // value are refused.
  return end == text.c_str() + text.size() && std::isfinite(*value) && std::fabs(*value) <= 4294967295.0;
}

}  // namespace art
