// Device paths and host paths. A device path is absolute: it starts with "\" and its
// components are separated by "\" or "/" (both are separators, as on the device). Empty
// components are skipped; "." and ".." are refused, so no device path reaches outside the
// root folder. Paths of MAX_PATH characters or more are refused as the device refuses them.
#include <filesystem>
#include <optional>

#include "ce/files.h"
#include "core/environment.h"
#include "text/convert.h"

namespace ce {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

// The device path for the part of `path` below `root`, both absolute and normalised.
std::optional<std::u16string> BelowRoot(const fs::path& path, const fs::path& root) {
  auto at = path.begin();
  for (const fs::path& part : root) {
    if (part.empty()) continue;  // a trailing slash
    if (at == path.end() || *at != part) return std::nullopt;
    ++at;
  }
  std::u16string device;
  for (; at != path.end(); ++at) {
    const std::string name = at->native();
    if (name.empty()) continue;
    auto wide = text::StrictUtf16FromUtf8(name);
    if (!wide || wide->find(u'\\') != std::u16string::npos) return std::nullopt;  // no device form
    device += u'\\';
    device += *wide;
  }
  if (device.empty()) device.push_back(u'\\');
  if (device.size() >= MAX_PATH) return std::nullopt;
  return device;
}

bool HasDotDot(const fs::path& path) {
  for (const fs::path& part : path) {
    if (part == "..") return true;
  }
  return false;
}

}  // namespace

std::string HostPathFromDevicePath(LPCWSTR devicePath) {
  if (!devicePath) return {};
  const std::u16string_view path(devicePath);
  if (path.empty() || path.size() >= MAX_PATH || !IsSeparator(path.front())) return {};
  std::string host = RootFolder();
  if (host == "/") host.clear();
  size_t start = 0;
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::u16string_view component = path.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    if (component == u"." || component == u"..") return {};
    auto name = text::StrictUtf8FromUtf16(component);
    if (!name) return {};
    host += '/';
    host += *name;
  }
  return host.empty() ? "/" : host;
}

// A path inside the root is first taken as written, so a link inside the root keeps its
// name even when it leads elsewhere; a path that reaches the root only through links (or
// that holds "..", which links make ambiguous) is taken with its links resolved.
std::u16string DevicePathFromHostPath(const std::string& hostPath) {
  if (hostPath.empty() || hostPath.find('\0') != std::string::npos) return {};
  std::error_code error;
  const fs::path absolute = fs::absolute(hostPath, error);
  if (error) return {};
  const fs::path root(RootFolder());
  if (!HasDotDot(absolute)) {
    if (auto device = BelowRoot(absolute.lexically_normal(), root)) return *device;
  }
  const fs::path resolved = fs::weakly_canonical(absolute, error);
  if (error) return {};
  const fs::path resolvedRoot = fs::weakly_canonical(root, error);
  if (error) return {};
  return BelowRoot(resolved, resolvedRoot).value_or(std::u16string());
}

}  // namespace ce
