// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CleanOptions.h"
#include "engine/TagListTexts.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bf {

/// What the command line does with each page it cleans.
enum class PageAction
{
    Replace, ///< put the result in the page's place (a page whose result equals it is left alone)
    Check,   ///< write nothing; name every page that would change
    Diff,    ///< write nothing; print a unified diff of every page that would change
    Stdout,  ///< write each page's result to standard output, replace nothing
    Filter,  ///< clean standard input to standard output; `pages` is empty
};

/// How much the command line says.
enum class Verbosity
{
    Quiet,   ///< no summary
    Normal,  ///< a one-line summary at the end
    Verbose, ///< a line per page and the summary
};

/// An argument that names no page to clean, with the reason for a message ("a folder; add -r to
/// clean the pages in it", "no such file", ...). It counts as left alone and makes the run fail.
struct RefusedArgument
{
    std::string m_strArgument;
    std::string m_strReason;
};

/// One run of the command line, as its options and arguments ask it: parsed from argv by the
/// option parser, carried out by RunCommandLine.
struct CommandLineRequest
{
    std::vector<std::string> m_pages; ///< the pages to clean, in order, folders already walked
    std::vector<RefusedArgument> m_refused;
    TagListTexts m_lists; ///< the level's lists, or the list files given in their place
    CleanOptions m_options;
    PageAction m_action = PageAction::Replace;
    unsigned m_nJobs = 0; ///< pages cleaned at once; 0 for as many as the machine has cores
    Verbosity m_verbosity = Verbosity::Normal;
};

/// Carries out `request`, writing results (filter, --stdout) and --check/--diff output to `out`
/// and messages, progress and the summary to `err`; returns the exit status (ExitStatus).
int RunCommandLine(const CommandLineRequest& request, std::FILE* out, std::FILE* err);

} // namespace bf
