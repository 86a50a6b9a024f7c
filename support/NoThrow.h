// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <type_traits>

namespace bf::detail {

/// Runs `body` and returns its result; if it throws a standard exception (in practice
/// std::bad_alloc), returns a value-initialised result instead: false, 0, an empty string, nullopt.
/// Keeps the support routines' promise that nothing is thrown out of them.
template <typename Body>
auto NoThrow(Body&& body) noexcept -> std::invoke_result_t<Body>
{
    try {
        return body();
    } catch (const std::exception&) {
        return std::invoke_result_t<Body>{};
    }
}

} // namespace bf::detail
