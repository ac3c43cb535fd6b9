// wsprintfW: %d %i %u %x %X %c %s %ls %% with the flags '-' and '0', a width, and a
// precision (the most characters of a string, the fewest digits of a number). The size
// prefix 'l' is accepted and means 32 bits, as LONG and DWORD are here. An unknown
// conversion is copied as it stands. Output stops at 1023 characters plus the terminator.
#include <string>

#include "ce/text.h"

namespace {

constexpr size_t kLimit = 1024;

class Output {
 public:
  explicit Output(LPWSTR out) : out_(out) {}
  void Put(char16_t c) {
    if (length_ < kLimit - 1) out_[length_++] = c;
  }
  void Put(std::u16string_view text) {
    for (char16_t c : text) Put(c);
  }
  void Repeat(char16_t c, size_t count) {
    for (size_t i = 0; i < count; ++i) Put(c);
  }
  int Finish() {
    out_[length_] = 0;
    return static_cast<int>(length_);
  }

 private:
  LPWSTR out_;
  size_t length_ = 0;
};

struct Field {
  bool left = false;
  bool zero = false;
  size_t width = 0;
  int precision = -1;
};

// Writes sign and body padded to the field's width; zeros go between sign and digits.
void PutPadded(Output& out, const Field& field, std::u16string_view sign, std::u16string_view body, bool numeric) {
  const size_t length = sign.size() + body.size();
  const size_t pad = field.width > length ? field.width - length : 0;
  if (field.left) {
    out.Put(sign);
    out.Put(body);
    out.Repeat(u' ', pad);
  } else if (field.zero && numeric) {
    out.Put(sign);
    out.Repeat(u'0', pad);
    out.Put(body);
  } else {
    out.Repeat(u' ', pad);
    out.Put(sign);
    out.Put(body);
  }
}

std::u16string Digits(uint32_t value, unsigned base, bool upper, int precision) {
  const char16_t* digits = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
  std::u16string text;
  do {
    text.insert(text.begin(), digits[value % base]);
    value /= base;
  } while (value != 0);
  if (precision >= 0 && text.size() < static_cast<size_t>(precision)) {
    text.insert(0, static_cast<size_t>(precision) - text.size(), u'0');
  }
  return text;
}

size_t ReadNumber(LPCWSTR& p) {
  size_t value = 0;
  while (*p >= u'0' && *p <= u'9') {
    if (value < kLimit) value = value * 10 + static_cast<size_t>(*p - u'0');
    ++p;
  }
  return value;
}

}  // namespace

int wvsprintfW(LPWSTR out, LPCWSTR format, va_list args) {
  if (!out) return 0;
  Output output(out);
  if (!format) return output.Finish();
  for (LPCWSTR p = format; *p; ++p) {
    if (*p != u'%') {
      output.Put(*p);
      continue;
    }
    ++p;
    Field field;
    for (;; ++p) {
      if (*p == u'-') field.left = true;
      else if (*p == u'0') field.zero = true;
      else break;
    }
    field.width = ReadNumber(p);
    if (*p == u'.') {
      ++p;
      field.precision = static_cast<int>(ReadNumber(p));
    }
    if (*p == u'l') ++p;
    switch (*p) {
      case u'd':
      case u'i': {
        const int value = va_arg(args, int);
        const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        PutPadded(output, field, value < 0 ? u"-" : u"", Digits(magnitude, 10, false, field.precision), true);
        break;
      }
      case u'u':
      case u'x':
      case u'X': {
        const unsigned base = *p == u'u' ? 10 : 16;
        PutPadded(output, field, u"", Digits(va_arg(args, unsigned), base, *p == u'X', field.precision), true);
        break;
      }
      case u'c': {
        const char16_t c = static_cast<char16_t>(va_arg(args, int));
        PutPadded(output, field, u"", std::u16string_view(&c, 1), false);
        break;
      }
      case u's': {
        const WCHAR* text = va_arg(args, const WCHAR*);
        std::u16string_view body = text ? std::u16string_view(text) : std::u16string_view(u"(null)");
        if (field.precision >= 0) body = body.substr(0, static_cast<size_t>(field.precision));
        PutPadded(output, field, u"", body, false);
        break;
      }
      case u'\0':
        return output.Finish();
      default:
        output.Put(*p);
        break;
    }
  }
  return output.Finish();
}

int wsprintfW(LPWSTR out, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  const int written = wvsprintfW(out, format, args);
  va_end(args);
  return written;
}
