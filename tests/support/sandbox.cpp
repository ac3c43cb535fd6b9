/*
 * Builds, once per process, a temporary folder and points the programs' environment variables into
 * it, then names files inside it and turns device endpoints into capture files or FIFOs there.
 * Folder has to run before any path is handed out, so each helper calls it first; the folder is
 * removed when the process exits. ReadCapture parses the capture files the programs write, one
 * write a line.
 */
#include "sandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sandbox {
namespace {

std::string NoSessionBus(const std::string& folder) { return "unix:path=" + folder + "/no-session-bus"; }

}  // namespace

const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "melodeck-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and makes the folder; since nothing else can work
    // without it, the process stops.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::create_directories(pattern + "/state");
    setenv("CE_ROOT", pattern.c_str(), 1);
    setenv("CE_STATE", (pattern + "/state").c_str(), 1);
    setenv("CE_EVENTS", (pattern + "/events.log").c_str(), 1);
    // Ports stay quiet unless a test routes them: the built-in sound module is not loaded.
    for (const char* port : {"CE_COM1", "CE_COM2", "CE_COM3", "CE_COM4"}) setenv(port, "null", 1);
    // Programs reach no session bus (the desktop's media controls) unless a test starts one.
    setenv("DBUS_SESSION_BUS_ADDRESS", NoSessionBus(pattern).c_str(), 1);
    // The exit handler outlives this function's statics, so it keeps its own copy.
    static const std::string* const removeAtExit = new std::string(pattern);
    // The handler must be a lambda without captures to pass as a function pointer, so it reaches
    // the path only through the static pointer.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*removeAtExit, ignored);
    });
    return pattern;
  }();
  return folder;
}

std::string NoSessionBus() { return NoSessionBus(Folder()); }

std::string HostPath(std::string_view name) { return Folder() + "/" + std::string(name); }

std::u16string DevicePath(std::string_view name) {
  // Called only so that the environment points at the sandbox before the path is used. Each byte
  // is widened on its own and slashes are turned: "a/b.txt" gives "\a\b.txt".
  Folder();
  std::u16string path = u"\\";
  for (char c : name) path += c == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(c));
  return path;
}

std::string CaptureTo(const char* variable, std::string_view name) {
  const std::string path = HostPath(name);
  // An earlier capture of the same name is removed so that ReadCapture sees only this run's
  // writes.
  std::filesystem::remove(path);
  setenv(variable, ("capture:" + path).c_str(), 1);
  return path;
}

int RawFifoTo(const char* variable, std::string_view name) {
  signal(SIGPIPE, SIG_IGN);
  const std::string fifo = HostPath(name);
  std::filesystem::remove(fifo);
  if (mkfifo(fifo.c_str(), 0600) != 0) return -1;
  setenv(variable, ("raw:" + fifo).c_str(), 1);
  // A FIFO opened for reading with O_NONBLOCK returns at once instead of waiting for a writer.
  return open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

std::vector<Write> ReadCapture(const std::string& hostPath) {
  std::vector<Write> writes;
  std::ifstream in(hostPath);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    Write w{};
    // A line "120 90 3C 7F" gives tick 120 and hex "90 3C 7F"; a line that does not start with a
    // number leaves tick 0 and hex empty, because the failed stream reads nothing more.
    fields >> w.tick;
    std::getline(fields >> std::ws, w.hex);
    writes.push_back(w);
  }
  return writes;
}

}  // namespace sandbox
