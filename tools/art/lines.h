// Reading the line-based text of artwork descriptions and resource scripts: each line
// splits into words and double-quoted texts (with \n, \t, \" and \\ escapes); "|" stands
// alone; a "#" followed by a blank or the line's end starts a comment.
#pragma once
#include <string>
#include <vector>

namespace art {

struct Token {
  std::string text;
  bool quoted = false;
};

struct SourceLine {
  int number = 0;
  std::string raw;
};

// The lines of a file; false when it cannot be read.
bool ReadLines(const std::string& path, std::vector<SourceLine>* lines);
// False (with a reason) for an unterminated text or an unknown escape.
bool Tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error);
// The line with blanks cut from both ends.
std::string Trim(const std::string& line);
// The folder part of a path, with its trailing "/" ("" for a bare name).
std::string FolderOf(const std::string& path);
// A number written in the description (decimal, or 0x hexadecimal for whole numbers).
bool ParseNumber(const std::string& text, double* value);

}  // namespace art
