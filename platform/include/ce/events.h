// The event log named by CE_EVENTS: one line for every message box shown, every top-level
// window created and destroyed, and every change of a top-level window's text. Tests and
// scripts read it to see what a person would have seen.
#pragma once
#include <functional>
#include <string>

#include "ce/types.h"

namespace ce {
// Appends one line (UTF-8, line breaks inside written as \n) and flushes.
void LogEvent(std::u16string_view line);
// In-process observer for tests; an empty function removes it.
void SetEventObserver(std::function<void(const std::u16string&)> observer);
}  // namespace ce
