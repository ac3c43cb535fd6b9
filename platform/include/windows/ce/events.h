// The event log named by CE_EVENTS: one line for every message box shown, every top-level
// window created and destroyed, and every change of a top-level window's text. Tests and
// scripts read it to see what a person would have seen.
//
// Lines are UTF-8, fields separated by one tab; a line break inside a field is written as
// the two characters \n (\r for a carriage return) and a tab inside a field as \t.
// Window handles are lower-case hexadecimal without prefix.
//   messagebox<TAB>caption<TAB>text        every MessageBoxW
//   create<TAB>hwnd<TAB>class<TAB>title     a top-level window, once its text is set
//   destroy<TAB>hwnd                        a top-level window, as its destruction begins
//   title<TAB>hwnd<TAB>text                 a top-level window's text changed
// The file is named anew at each line and appended by one write, so several programs may
// share it.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>

#include "ce/types.h"

namespace ce {
// Appends one line (UTF-8, line breaks inside written as \n) and flushes.
void LogEvent(std::u16string_view line);
// Logs the fields joined by tabs, tabs inside them escaped.
void LogEventFields(std::initializer_list<std::u16string_view> fields);
// In-process observer for tests, called with each line as the file gets it (escaped, without
// the final line break); an empty function removes it.
void SetEventObserver(std::function<void(const std::u16string&)> observer);
}  // namespace ce
