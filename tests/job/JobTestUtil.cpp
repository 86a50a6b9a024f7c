// SPDX-License-Identifier: MIT
#include "tests/job/JobTestUtil.h"

#include "engine/CHtmlFormatter.h"
#include "job/ResultFiles.h"
#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Supplies the job tests with inputs, expected results and child processes. CleanedForm runs the
// engine inside the test process on tag lists and generated pages to get the bytes a test expects,
// and the folder snapshots show what a run left on disk. Starting and waiting are separate steps:
// StartProgram and StartProgramAsUser return a child's id or -1, and WaitForProgram has to collect
// that child to turn its end into one number. RunAsUser does both in one call. The two start
// functions hand on the environ declared here, so what a test sets in its own environment
// beforehand reaches the child.
extern char** environ;

namespace bf::test {

// One tag name stands on each CR LF line. META, BR and HR have no closing tag, so they appear
// without a slash in the third list, whose other names are closing tags such as /P.
TagListTexts ReadableTagLists()
{
    return {"HTML\r\nHEAD\r\nBODY\r\nDIV\r\nSECTION\r\nNAV\r\nTABLE\r\nTR\r\nUL\r\nOL\r\nFORM\r\n",
            "TITLE\r\nMETA\r\nH1\r\nH2\r\nH3\r\nP\r\nLI\r\nTD\r\nTH\r\nBR\r\nHR\r\n!\r\n",
            "/TITLE\r\nMETA\r\n/H1\r\n/H2\r\n/H3\r\n/P\r\n/LI\r\n/TD\r\n/TH\r\nBR\r\nHR\r\n"};
}

// /TABLE is the one name here that occurs in none of the ReadableTagLists texts.
TagListTexts CompactTagLists()
{
    return {"UL\r\nTABLE\r\n", "LI\r\n", "/TABLE\r\n"};
}

TagListTexts ShippedTagLists(int level)
{
    const std::string folder = BRACKENFOLD_SHIPPED_DATA;
    // The file names come from the same functions that WriteTagListFiles uses, so reading and
    // writing agree on the names for a level.
    return {ReadBytes(folder + "/" + BlockTagsFileName(level)), ReadBytes(folder + "/" + FCrTagsFileName(level)),
            ReadBytes(folder + "/" + BCrTagsFileName(level))};
}

void WriteTagListFiles(const std::string& folder, int level, const TagListTexts& texts)
{
    WriteBytes(folder + "/" + BlockTagsFileName(level), texts.m_strBlockTags);
    WriteBytes(folder + "/" + FCrTagsFileName(level), texts.m_strFCrTags);
    WriteBytes(folder + "/" + BCrTagsFileName(level), texts.m_strBCrTags);
}

namespace {

// Draws every varying choice from one generator, so each Pick moves on the state that all later
// picks depend on. An added or dropped call therefore changes the rest of the page for a given
// seed.
class PageMaker
{
public:
    PageMaker(std::uint32_t seed, bool crlf) : m_rng(seed), m_eol(crlf ? "\r\n" : "\n") {}

    std::string Make(std::size_t bytes)
    {
        Line(0, "<!DOCTYPE html>");
        Line(0, Tag("html") + " lang=\"ja\">");
        Line(1, Tag("head") + ">");
        Line(2, "<meta charset=\"UTF-8\">");
        Line(2, "<title>" + Words(4) + "</title>");
        Line(1, "</head>");
        Line(1, Tag("body") + ">");
        Line(2, "<nav><ul><li><a href=\"index.html\">" + Words(1) + "</a></li><li>" + Words(2) + "</li></ul></nav>");
        // The size is checked only after a whole section, so there is one section even for 0
        // bytes, and a page exceeds the wanted size by the rest of its last section and the
        // closing lines.
        do
            Section(2);
        while (m_out.size() < bytes);
        Line(1, "</body>");
        Line(0, "</html>");
        // A member is not moved by a plain return, hence the explicit move. It leaves m_out
        // without its text, so one PageMaker serves for one page.
        return std::move(m_out);
    }

private:
    // The standard fixes the sequence of mt19937, and a plain remainder keeps the pick the same
    // with every library, which the standard distributions do not promise. n must be above 0;
    // Pick(5) gives 0 to 4.
    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

    // Editors write tag names in either case; the engine re-cases them.
    std::string Tag(const char* name)
    {
        // The closing bracket is left to the caller, who may add attributes first. Closing tags do
        // not pass through here and stay in lower case, so an upper-case "<P" can meet a "</p>".
        std::string t = std::string("<") + name;
        if (Pick(4) == 0) {
            for (char& c : t)
                c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        return t;
    }

    std::string Words(int n)
    {
        static const char* const words[] = {"page", "folder", "result", "table", "indent", "日本語", "文書",
                                            "設定", "結果",   "byte",   "line",  "見出し", "tags",   "変換"};
        std::string s;
        for (int i = 0; i < n; ++i) {
            // The first word gets no gap and draws nothing for one; each later word has one chance
            // in seven of three blanks before it.
            s += i == 0 ? "" : (Pick(7) == 0 ? "   " : " ");
            s += words[Pick(static_cast<int>(std::size(words)))];
        }
        return s;
    }

    void Line(int depth, const std::string& text)
    {
        // Two blanks for each level go before the start of the text only, so a line break inside
        // the text is followed by no indentation.
        m_out.append(static_cast<std::size_t>(depth) * 2, ' ');
        m_out += text;
        m_out += m_eol;
    }

    void Section(int depth)
    {
        Line(depth, Tag("div") + " class=\"section\" id=\"s" + std::to_string(Pick(100000)) + "\">");
        Line(depth + 1, "<h2>" + Words(3) + "</h2>");
        for (int p = Pick(4) + 1; p > 0; --p) {
            Line(depth + 1, Tag("p") + ">" + Words(8) + " <b>" + Words(2) + "</b>");
            // The paragraph goes on two levels deeper than it began: in a section at depth 2 it
            // starts after 6 blanks and this line after 10.
            Line(depth + 3,
                 Words(6) + " <a href=\"p" + std::to_string(Pick(999)) + ".html\">" + Words(1) + "</a>.</p>");
        }
        // Each section gets one of five kinds of content, so a short page holds only some of them;
        // a test that needs a certain kind must choose its seed and size to suit.
        switch (Pick(5)) {
        case 0:
            Line(depth + 1, "<table border=\"1\">");
            // The count is drawn once, before the loop, and gives 2 to 6 rows.
            for (int r = Pick(5) + 2; r > 0; --r)
                Line(depth + 2, "<tr><td>" + Words(2) + "</td><td>" + std::to_string(Pick(10000)) + "</td></tr>");
            Line(depth + 1, "</table>");
            break;
        case 1:
            Line(depth + 1, "<pre>");
            // Depth 0 keeps Line from adding blanks, so the block holds just those written here:
            // two before this text and six before the next.
            Line(0, "  keep    these   blanks  " + Words(3));
            Line(0, "      <b>and this</b>   indentation");
            Line(depth + 1, "</pre>");
            break;
        case 2:
            Line(depth + 1, "<script type=\"text/javascript\">");
            // The "<", "&&" and quoted "</div>" are script text and not markup, which a formatter
            // has to leave out of its nesting.
            Line(depth + 2, "if (a < b && c > d) { document.write(\"</div>\"); }");
            Line(depth + 1, "</script>");
            break;
        case 3:
            Line(depth + 1, "<!-- " + Words(3) + " -->");
            // The breaks inside this text use m_eol too, so a page never mixes line endings; the
            // list items after them start at the margin.
            Line(depth + 1, "<ol>" + m_eol + "<li>" + Words(2) + "</li>" + m_eol + "<li>" + Words(3) + "</li></ol>");
            break;
        default:
            Line(depth + 1, "<form action=\"/q\"><input type=\"text\" name=\"q\"><br><hr></form>");
            break;
        }
        Line(depth, "</div>");
    }

    std::mt19937 m_rng;
    std::string m_eol;
    std::string m_out;
};

} // namespace

std::string MakeTestPage(std::uint32_t seed, std::size_t bytes, bool crlf)
{
    return PageMaker(seed, crlf).Make(bytes);
}

std::string CleanedForm(const TagListTexts& texts, std::string_view page, const CleanOptions& options)
{
    // A new formatter for each call keeps the lists of an earlier call out of this result.
    CHtmlFormatter formatter;
    formatter.SetTagLists(texts);
    std::string result;
    // A failure looks the same as a page cleaned to nothing, so a test should check that its
    // expected form is not empty before it compares.
    return formatter.FormatBytes(page, result, options) ? result : std::string();
}

std::map<std::string, std::string> SnapshotFolder(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    // A folder that cannot be opened gives the same empty map as a folder with nothing in it.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return entries;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        // lstat looks at the entry itself, so a link is recorded as a link even when its target is
        // gone. An entry that vanished since it was listed is left out.
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
            // readlink adds no ending null, so its return value sets the length; on failure the
            // entry is just the arrow.
            entries[name] = "-> " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
        } else if (S_ISDIR(st.st_mode)) {
            entries[name] = "<folder>";
        } else if (S_ISREG(st.st_mode)) {
            entries[name] = ReadBytes(path);
        } else {
            entries[name] = "<special>"; // a pipe is never opened: that would wait for a writer
        }
    }
    ::closedir(dir);
    return entries;
}

std::vector<std::string> ResultFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // The map is ordered by name, so the result is sorted whatever order the file system lists
    // entries in.
    for (const auto& [name, content] : SnapshotFolder(folder)) {
        if (IsResultFileName(name))
            names.push_back(name);
    }
    return names;
}

int ModeOf(const std::string& path)
{
    struct stat st;
    // The mask drops the file type and keeps the setuid, setgid and sticky bits along with the
    // nine access bits.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

namespace {

/// argv for `program` and `args`, pointing into them.
std::vector<char*> ArgumentVector(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // The spawn and exec calls take pointers to non-const char but do not write through them. Both
    // arguments must outlive the returned vector, which owns none of the text.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

/// Gives up every right of this (child) process but those of `user`; false when it cannot.
bool BecomeUser(OrdinaryUser user)
{
    // The user id has to go last: without the superuser's rights the process could no longer
    // change its groups. Setting the real, effective and saved ids together leaves none to switch
    // back to. The first call that fails ends the chain.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(user.gid, user.gid, user.gid) == 0 &&
           ::setresuid(user.uid, user.uid, user.uid) == 0;
}

} // namespace

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputPath,
                   const std::string& workingFolder, const std::string& errorPath)
{
    std::vector<char*> argv = ArgumentVector(program, args);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputPath.empty()) {
        // File actions run in the child in the order they are added, so stdout is already open on
        // the file when stderr is made a copy of it below. The copy shares one file position, and
        // the two streams do not overwrite each other.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (errorPath.empty())
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    if (!errorPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    // Added after the opens, so relative output paths are taken from this process's folder, while
    // a relative program path is looked up from the new one.
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = -1;
    // The error comes back as the return value, not in errno. The program is taken as a path and
    // is not searched for in PATH.
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes)
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        ADD_FAILURE() << "cannot read the file-size limit";
        return;
    }
    // Both limits are kept for the destructor. The hard one is passed back unchanged, since an
    // ordinary process could not raise it again.
    m_ownSoft = limit.rlim_cur;
    m_ownHard = limit.rlim_max;
    // The smaller value wins, so the limit is never raised: with an own limit of 1000, asking for
    // 4096 leaves 1000.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, bytes);
    m_bLowered = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!m_bLowered)
        ADD_FAILURE() << "cannot lower the file-size limit";
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    const struct rlimit own = {static_cast<rlim_t>(m_ownSoft), static_cast<rlim_t>(m_ownHard)};
    // If the constructor failed, nothing was changed and nothing is put back.
    if (m_bLowered && ::setrlimit(RLIMIT_FSIZE, &own) != 0)
        ADD_FAILURE() << "cannot restore the file-size limit";
}

int WaitForProgram(pid_t pid)
{
    // The id must be that of a started child: waitpid takes -1 to mean any child and could collect
    // another one. A wait broken off by a signal is begun again.
    int status = 0;
    pid_t got;
    do
        got = ::waitpid(pid, &status, 0);
    while (got < 0 && errno == EINTR);
    if (got != pid)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by SIGTERM, signal 15, gives 143, the way a shell reports it.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

OrdinaryUser Nobody()
{
    const passwd* user = ::getpwnam("nobody");
    // The entry lies in storage that a later lookup may overwrite, so the two ids are copied out
    // of it.
    return user ? OrdinaryUser{user->pw_uid, user->pw_gid} : OrdinaryUser{65534, 65534};
}

int RunAsUser(OrdinaryUser user, int (*body)(void* context), void* context)
{
    const pid_t pid = ::fork();
    // The child works on a copy of this process's memory, so what body writes to the context never
    // reaches the caller; only the low eight bits of its result do. _exit skips the exit handlers
    // and the flushing of copied stream buffers, which would print pending test output twice.
    if (pid == 0)
        ::_exit(BecomeUser(user) ? body(context) : 126);
    return pid > 0 ? WaitForProgram(pid) : -1;
}

pid_t StartProgramAsUser(OrdinaryUser user, const std::string& program, const std::vector<std::string>& args,
                         const std::string& outputPath)
{
    std::vector<char*> argv = ArgumentVector(program, args);
    // Opened with this process's rights, so the user needs none on the file. O_CLOEXEC drops this
    // descriptor when the program starts, while the copies made by dup2 stay open.
    const int output =
        outputPath.empty() ? -1 : ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (output >= 0 && (::dup2(output, STDOUT_FILENO) < 0 || ::dup2(output, STDERR_FILENO) < 0))
            ::_exit(126);
        // execve returns only when it fails, so status 126 stands for a failed redirection, a
        // failed change of user or a program that could not be started.
        if (BecomeUser(user))
            ::execve(program.c_str(), argv.data(), environ);
        ::_exit(126);
    }
    if (output >= 0)
        ::close(output);
    return pid;
}

ProgramArguments::ProgramArguments(const std::vector<std::string>& args) : m_strings{"brackenfold"}
{
    // All strings must be in place before the first pointer is taken: a growing vector moves its
    // strings, and a short one keeps its text inside the moved object. The closing null is not
    // counted by Argc, so two arguments give 3.
    m_strings.insert(m_strings.end(), args.begin(), args.end());
    for (std::string& a : m_strings)
        m_pointers.push_back(a.data());
    m_pointers.push_back(nullptr);
}

std::string WithoutSummary(const std::string& output)
{
    // The search starts before the final newline to find where the last line begins. For "a\nb\n",
    // of size 4, it starts at 2, finds the newline at 1 and puts the line at 2.
    const std::size_t start = output.empty() ? std::string::npos : output.rfind('\n', output.size() - 2);
    const std::size_t line = start == std::string::npos ? 0 : start + 1;
    const std::string_view last = std::string_view(output).substr(line);
    // All four marks must be there, as an ordinary message also begins with the program's name and
    // has to stay in the output.
    const bool summary = last.starts_with("brackenfold: ") && last.find(" left alone") != std::string_view::npos &&
                         last.find(" bytes before, ") != std::string_view::npos && last.ends_with(" after\n");
    return summary ? output.substr(0, line) : output;
}

} // namespace bf::test
