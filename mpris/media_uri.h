// file:// URIs for host paths (RFC 8089): the form the bus speaks for songs and lists.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace mpris {

// "file://" and the absolute host path, every byte but the unreserved ones and "/"
// percent-encoded.
std::string FileUriFromHostPath(std::string_view hostPath);

// The host path of a "file:///..." or "file://localhost/..." URI, percent-decoded; nothing
// for another scheme, another host, a malformed escape or an escaped NUL.
std::optional<std::string> HostPathFromFileUri(std::string_view uri);

}  // namespace mpris
