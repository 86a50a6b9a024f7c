// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <system_error>
#include <thread>

namespace bf {

/// `object` with `object->*run` started on `object->*thread`; null when no thread can be had, in
/// which case the caller does the work on its own thread.
template <typename T>
std::unique_ptr<T> StartThread(std::unique_ptr<T> object, std::thread T::*thread, void (T::*run)())
{
    try {
        (*object).*thread = std::thread(run, object.get());
    } catch (const std::system_error&) {
        return nullptr;
    }
    return object;
}

} // namespace bf
