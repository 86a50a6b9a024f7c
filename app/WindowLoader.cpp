// SPDX-License-Identifier: MIT
#include "app/WindowLoader.h"

#include "support/ProgramParts.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>

namespace bf {

// Opens the window module with the dynamic loader, finds its entry function by name and returns
// what that function returns. A failed step prints its reason and gives 1 without calling the
// entry.
int LoadAndRunWindow(int argc, char** argv, const char* folder)
{
    const std::string module = ProgramPartPath(ProgramPart::kWindowModule, BRACKENFOLD_WINDOW_MODULE);
    if (module.empty()) {
        std::fputs("brackenfold: cannot find the program's folder to open the window\n", stderr);
        return 1;
    }
    // RTLD_NOW resolves the module's symbols here, so an unresolved one is reported below instead
    // of ending the process at a later call.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "brackenfold: cannot open the window: %s\n", ::dlerror());
        return 1;
    }
    using Entry = int (*)(int, char**, const char*);
    // The cast checks nothing: the module must export this exact unmangled name with the signature
    // of Entry.
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "bf_run_main_window"));
    if (!entry) {
        std::fprintf(stderr, "brackenfold: cannot open the window: %s\n", ::dlerror());
        return 1;
    }
    // The module stays loaded until the process ends: Qt's objects live until exit.
    return entry(argc, argv, folder);
}

} // namespace bf
