// SPDX-License-Identifier: MIT
#include "job/CFolderWalker.h"

#include "support/CodePage.h"
#include "support/Paths.h"

#include <cerrno>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace bf {

namespace {

// Walks a folder tree depth first and turns the entries that match the pattern into events for the
// virtual handlers. Walk keeps the pattern, the recursion flag and the user value in members and
// passes the resolved root to Visit, which reads a whole folder through ListFolder, reports
// through Raise and calls itself for subfolders. A false answer travels back up through the nested
// Visit calls and ends the walk. A root folder raises no enter or leave event of its own; only its
// entries do. As the settings live in the object, one object serves one walk at a time.
bool MatchesPattern(const std::string& pattern, const std::string& name)
{
    // "*.*" is the customary way of asking for every name, those without a dot included.
    if (pattern.empty() || pattern == "*" || pattern == "*.*")
        return true;
    // With no flags set, a wildcard also matches a leading dot, so "*.html" takes ".html" as well.
    return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

// Asks lstat about the entry itself, because stat would describe the folder behind the link. The
// attribute test comes first and spares plain files the extra call.
bool IsLinkToFolder(const std::string& path, const FileStatus& status)
{
    struct stat st;
    return (status.m_attribute & kAttributeFolder) != 0 && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

class DirCloser
{
public:
    explicit DirCloser(DIR* dir) : m_dir(dir) {}
    // Keeps errno: a failed listing reports its own error, not the close's.
    ~DirCloser()
    {
        const int error = errno;
        ::closedir(m_dir);
        errno = error;
    }
    DirCloser(const DirCloser&) = delete;
    DirCloser& operator=(const DirCloser&) = delete;

private:
    DIR* m_dir;
};

} // namespace

// An unresolvable root leaves `path` empty, which Visit answers with false before any event is
// raised.
bool CFolderWalker::Walk(const std::string& root, const std::string& pattern, bool recurse, int user)
{
    m_strPattern = pattern;
    m_bRecurse = recurse;
    m_nUser = user;
    std::string path;
    if (!GetLongPath(root, path)) {
        // The long form drops a trailing separator, which leaves nothing of the file-system root.
        const std::string normalized = NormalizedPath(root);
        if (normalized.size() == 1 && normalized[0] == PathSeparator())
            path = normalized;
    }
    return Visit(path, std::string());
}

// `rel` is empty only for the root, so its direct entries get their bare name and deeper ones the
// parent's `rel` plus their name.
bool CFolderWalker::Visit(const std::string& path, const std::string& rel)
{
    FileStatus self;
    if (path.empty() || !GetFileStatusEx(path, self))
        return false;
    // The entry itself carries only its attributes and name, as a listing would give them.
    self.m_ctime = self.m_mtime = self.m_atime = 0;
    self.m_size = 0;
    // Only the existence and kind of `path` are needed up to here. A root that is a file is
    // reported without being held against the pattern.
    if ((self.m_attribute & kAttributeFolder) == 0) {
        const std::string name = FileNameOf(path);
        const std::string fileRel = rel.empty() ? name : NormalizedPath(rel + PathSeparator() + name);
        return Raise(Event::File, path, name, fileRel, self);
    }

    std::vector<std::string> names;
    // errno must be read straight after ListFolder. When OnListingFailed answers true, `names`
    // still holds what was read before the error, and those entries are visited.
    if (!ListFolder(path, names) && !OnListingFailed(path, errno))
        return false;
    for (const std::string& name : names) {
        const std::string entryRel = rel.empty() ? name : NormalizedPath(rel + PathSeparator() + name);
        const std::string full = JoinPath(path, name);
        FileStatus status;
        // An entry whose status cannot be had, for instance one deleted since the listing or a
        // link to nothing, is passed over without an event and does not stop the walk.
        if (full.empty() || !GetFileStatusEx(full, status))
            continue;
        if ((status.m_attribute & kAttributeFolder) != 0) {
            if (!Raise(Event::FolderEnter, full, name, entryRel, status))
                return false;
            // The subfolder is visited between its enter and leave events. If a handler stops the
            // walk inside it, its leave event is not raised.
            if (m_bRecurse && !IsLinkToFolder(full, status) && !Visit(full, entryRel))
                return false;
            if (!Raise(Event::FolderLeave, full, name, entryRel, status))
                return false;
        } else if (!Raise(Event::File, full, name, entryRel, status)) {
            return false;
        }
    }
    return true;
}

bool CFolderWalker::ListFolder(const std::string& path, std::vector<std::string>& names) const
{
    // On failure errno says why, for OnListingFailed.
    // The whole listing is read and closed before any entry is visited, so however deep the tree,
    // only one folder is open at a time.
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr)
        return false;
    DirCloser closer(dir);
    for (;;) {
        // readdir returns null both at the end and on an error, and only a changed errno tells the
        // two apart, so it is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr)
            return errno == 0;
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // The pattern filters folder names too: with "*.html" a subfolder "sub" is neither
        // reported nor opened.
        if (MatchesPattern(m_strPattern, name))
            names.push_back(name);
    }
}

bool CFolderWalker::Raise(Event event, const std::string& full, const std::string& name, const std::string& rel,
                          const FileStatus& status)
{
    // Every variant runs, whatever an earlier one answered.
    bool ok = true;
    // Each call stands to the left of `&& ok`; the other way round, a false answer would keep the
    // later variants from running.
    switch (event) {
    case Event::FolderEnter:
        ok = OnFolderEnter(full, status, m_nUser) && ok;
        ok = OnFolderEnter(name, rel, status, m_nUser) && ok;
        ok = OnFolderEnter(full, name, rel, status, m_nUser) && ok;
        break;
    case Event::FolderLeave:
        ok = OnFolderLeave(full, status, m_nUser) && ok;
        ok = OnFolderLeave(name, rel, status, m_nUser) && ok;
        ok = OnFolderLeave(full, name, rel, status, m_nUser) && ok;
        break;
    case Event::File:
        ok = OnFile(full, status, m_nUser) && ok;
        ok = OnFile(name, rel, status, m_nUser) && ok;
        ok = OnFile(full, name, rel, status, m_nUser) && ok;
        break;
    }
    return ok;
}

// The default handlers answer true, so a derived class overrides just the variants it needs and
// the others never stop the walk.
bool CFolderWalker::OnFolderEnter(const std::string&, const std::string&, const std::string&, const FileStatus&, int)
{
    return true;
}

bool CFolderWalker::OnFolderEnter(const std::string&, const std::string&, const FileStatus&, int)
{
    return true;
}

bool CFolderWalker::OnFolderEnter(const std::string&, const FileStatus&, int)
{
    return true;
}

bool CFolderWalker::OnFolderLeave(const std::string&, const std::string&, const std::string&, const FileStatus&, int)
{
    return true;
}

bool CFolderWalker::OnFolderLeave(const std::string&, const std::string&, const FileStatus&, int)
{
    return true;
}

bool CFolderWalker::OnFolderLeave(const std::string&, const FileStatus&, int)
{
    return true;
}

bool CFolderWalker::OnFile(const std::string&, const std::string&, const std::string&, const FileStatus&, int)
{
    return true;
}

bool CFolderWalker::OnFile(const std::string&, const std::string&, const FileStatus&, int)
{
    return true;
}

bool CFolderWalker::OnFile(const std::string&, const FileStatus&, int)
{
    return true;
}

bool CFolderWalker::OnListingFailed(const std::string&, int)
{
    return false;
}

} // namespace bf
