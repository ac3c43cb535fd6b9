// Ctrl+C and kill: SIGINT, SIGTERM and SIGHUP close the program as its own close does.
#pragma once

namespace ce::startup {
// Installs the handlers and starts the thread that acts on them; SIGPIPE is ignored, so a
// device whose reader went away fails the write instead of ending the program.
void CloseOnSignals();
// The signal that closed the program, 0 when none came.
int ClosingSignal();
}  // namespace ce::startup
