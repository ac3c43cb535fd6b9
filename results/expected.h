// The result type the rooms answer with: a value, or the room's error (a reason and the
// platform's code).
#pragma once
#include <tl/expected.hpp>

// Becomes std::expected once every toolchain of the build offers it.
template <class T, class E>
using Expected = tl::expected<T, E>;
template <class E>
using Unexpected = tl::unexpected<E>;
