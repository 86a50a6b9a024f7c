// SPDX-License-Identifier: MIT
#pragma once

#include "job/CommandLineRun.h"

#include <cstdio>
#include <string>

namespace bf {

/// The most pages the command line cleans at once (-j).
inline constexpr unsigned kMaxCommandLineJobs = 1024;

/// What the command line asks the program to do.
struct ParsedCommandLine
{
    enum class Kind
    {
        Run,        ///< clean pages: m_request
        Window,     ///< open the window, on m_strWindowFolder when it is not empty
        Help,       ///< print the help
        Version,    ///< print the version
        UsageError, ///< m_strError says what is wrong
    };

    Kind m_kind = Kind::Window;
    CommandLineRequest m_request;
    std::string m_strWindowFolder; ///< an absolute path, without a closing separator ("/" stays)
    std::string m_strError;        ///< one line, naming the option or argument at fault
};

/// Turns the command line into what it asks, following getopt_long's rules: options and
/// arguments in any order, `--` ends the options, long options also as `--opt=value` and by any
/// unambiguous beginning, short ones bundled (`-rq`) and with their values attached (`-l1`).
/// --help and --version are answered as soon as they are met, an error in an option before
/// them wins. An option given twice, a bad value, options that contradict each other (--upper
/// with --lower, --render-safe with --no-render-safe, --check with --diff or --stdout, -q with
/// -v, --window with any other), `-` with another argument, a list or tag-list file that cannot
/// be read, or run options without an argument to run on are usage errors. Without any argument
/// or option the window opens, and so it does for a --window that ends the command line without
/// its FOLDER (a desktop entry's "--window %f" started without a folder).
///
/// For a run, the lists and options are the saved ones (the settings file, the tag-list files of
/// its level, the shipped ones where the settings folder has none) with the options of the
/// command line over them; only the files the run needs are read. The pages are the arguments
/// in order, then those of the --files-from list (read from `standardInput` for `-`), each
/// folder replaced by its pages with -r (AddArgumentPages).
ParsedCommandLine ParseCommandLine(int argc, char* const* argv, std::FILE* standardInput);

} // namespace bf
