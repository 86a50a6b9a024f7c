// SPDX-License-Identifier: MIT
#include "support/FileSizeLimit.h"

#include <csignal>

namespace bf {

namespace {

void DoNothing(int) {}

} // namespace

void FailWritesPastTheFileSizeLimit()
{
    // A caught signal goes back to its default in a program this one starts; an ignored one
    // would stay ignored there.
    struct sigaction action = {};
    action.sa_handler = &DoNothing;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

} // namespace bf
