/*
 * Serialises a dialog template into a little-endian byte vector: a fixed header, an optional font,
 * then one record per control, each starting on a 4-byte boundary. Writer accumulates the bytes
 * and Take moves them out.
 */
#include "dialog_template.h"

namespace rc {
namespace {

class Writer {
 public:
  void Byte(uint8_t v) { bytes_.push_back(v); }
  // Keeps only the low 16 bits, low byte first.
  void Word(uint32_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Dword(uint32_t v) {
    Word(v & 0xFFFF);
    Word(v >> 16);
  }
  void Short(int16_t v) { Word(static_cast<uint16_t>(v)); }
  void Text(const std::u16string& text) {
    for (char16_t unit : text) Word(unit);
    Word(0);
  }
  void NameOrNumber(const ce::NameOrNumber& field) {
    // A nonzero number is written as the 0xFFFF marker followed by the number, so number 0 cannot
    // be expressed and falls back to the name.
    if (field.number != 0) {
      Word(0xFFFF);
      Word(field.number);
    } else {
      Text(field.name);  // an empty name is the single 0x0000 that means none
    }
  }
  // Pads from the start of the vector, so each control is aligned relative to the template's first
  // byte.
  void Align4() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

std::vector<uint8_t> BuildDialogTemplate(const ce::DialogTemplate& dialog) {
  Writer out;
  out.Dword(dialog.style);
  out.Dword(dialog.exStyle);
  // The control count is a 16-bit field; Dialog in script.cpp refuses more than 65535 controls.
  out.Word(static_cast<uint16_t>(dialog.items.size()));
  out.Short(dialog.x);
  out.Short(dialog.y);
  out.Short(dialog.cx);
  out.Short(dialog.cy);
  out.NameOrNumber(dialog.menu);
  out.NameOrNumber(dialog.windowClass);
  out.Text(dialog.caption);
  if (dialog.style & DS_SETFONT) {
    out.Word(dialog.pointSize);
    out.Text(dialog.faceName);
  }
  for (const ce::DialogItemTemplate& item : dialog.items) {
    out.Align4();
    out.Dword(item.style);
    out.Dword(item.exStyle);
    out.Short(item.x);
    out.Short(item.y);
    out.Short(item.cx);
    out.Short(item.cy);
    out.Word(item.id);
    out.NameOrNumber(item.windowClass);
    out.NameOrNumber(item.text);
    // The count includes its own two bytes.
    out.Word(item.creationData.empty() ? 0 : static_cast<uint32_t>(item.creationData.size() + 2));
    // For example, 3 bytes of creation data follow the count 5; with no creation data, only the 0
    // is written.
    for (uint8_t byte : item.creationData) out.Byte(byte);
  }
  return out.Take();
}

}  // namespace rc
