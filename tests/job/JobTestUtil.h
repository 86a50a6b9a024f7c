// SPDX-License-Identifier: MIT
// Pages, tag lists, folder snapshots and child processes shared by the job tests.
#pragma once

#include "engine/CleanOptions.h"
#include "job/TagListFiles.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace bf::test {

/// Tag lists like a readable level: blocks, breaks before and after the usual tags.
TagListTexts ReadableTagLists();
/// A short set that differs from ReadableTagLists in every list, for telling levels apart.
TagListTexts CompactTagLists();

/// The three lists of `level` as the program ships them (CR LF lines already).
TagListTexts ShippedTagLists(int level);

/// Writes the three tag-list files of `level` into `folder`.
void WriteTagListFiles(const std::string& folder, int level, const TagListTexts& texts);

/// A realistic page of about `bytes` bytes (at least a head and one section), deterministic for a
/// seed: nested blocks indented by blanks, runs of blanks, Japanese text in UTF-8, inline markup,
/// tag names in either case, comments, tables, a preformatted block and a script.
std::string MakeTestPage(std::uint32_t seed, std::size_t bytes, bool crlf = false);

/// A page that cannot be cleaned: it ends in the lead byte of a two-byte character.
inline constexpr std::string_view kTruncatedPage = "<html><body><p>abc\x82";

/// What the engine makes of `page` with these lists and options; empty when it cannot clean it.
std::string CleanedForm(const TagListTexts& texts, std::string_view page, const CleanOptions& options);

/// Every entry of `folder` (not recursive) by name: a file's bytes, "<folder>" for a folder,
/// "-> target" for a symbolic link and "<special>" for anything else.
std::map<std::string, std::string> SnapshotFolder(const std::string& folder);

/// The names of the entries of `folder` that are result files (IsResultFileName).
std::vector<std::string> ResultFilesIn(const std::string& folder);

/// Mode bits (07777) of `path`, following links; -1 when it has none.
int ModeOf(const std::string& path);

/// Starts `program` with `args` (argv[0] is `program`) and this process's environment; stdout and
/// stderr go to `outputPath` when it is given, stderr to `errorPath` instead when that is given.
/// The child starts in `workingFolder` when it is given, else in this process's. Returns the
/// child's id, or -1.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputPath = {},
                   const std::string& workingFolder = {}, const std::string& errorPath = {});

/// Lowers this process's file-size limit (RLIMIT_FSIZE) to `bytes` while it lives, for a child
/// started meanwhile to inherit; this process must write nothing that large meanwhile.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(std::uint64_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    std::uint64_t m_ownSoft = 0;
    std::uint64_t m_ownHard = 0;
    bool m_bLowered = false;
};

/// Waits for the child; its exit status, or 128 + the signal that ended it, or -1.
int WaitForProgram(pid_t pid);

/// An ordinary user for the tests that run something as one: nobody, and its group.
struct OrdinaryUser
{
    uid_t uid;
    gid_t gid;
};
OrdinaryUser Nobody();

/// Runs `body` in a child process that has given up the superuser's rights for `user` (and no
/// other group); the child's exit status is body's result, 126 when the rights cannot be given up
/// (the tests that need this skip where they do not run as the superuser).
int RunAsUser(OrdinaryUser user, int (*body)(void* context), void* context);

/// StartProgram for a child that runs as `user`; the output file is opened before it gives up its
/// rights. Returns the child's id, or -1.
pid_t StartProgramAsUser(OrdinaryUser user, const std::string& program, const std::vector<std::string>& args,
                         const std::string& outputPath = {});

/// A command line of the program's name "brackenfold" and `args`, as main receives one: argc
/// and a null-ended argv whose strings live as long as this.
class ProgramArguments
{
public:
    explicit ProgramArguments(const std::vector<std::string>& args);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    int Argc() const { return static_cast<int>(m_strings.size()); }
    char** Argv() { return m_pointers.data(); }

private:
    std::vector<std::string> m_strings;
    std::vector<char*> m_pointers;
};

/// `output` without the summary a run of the command line ends with, when it ends with one.
std::string WithoutSummary(const std::string& output);

/// The real program, as the build placed it.
inline const char* ProgramPath()
{
    return BRACKENFOLD_EXE;
}

} // namespace bf::test
