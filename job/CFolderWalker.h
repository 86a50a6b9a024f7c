// SPDX-License-Identifier: MIT
#pragma once

#include "support/Files.h"

#include <string>
#include <vector>

namespace bf {

/// A recursive walk of a folder tree that reports every folder and file it meets to virtual
/// handlers. Each event (entering a folder entry, leaving it, meeting a file) is offered to three
/// handlers that differ only in the path strings they receive; within one event the one-string
/// variant is called first, then the two-string, then the three-string one. All three always run,
/// and the event stops the walk when any of them returned false.
///
/// Paths: `full` is the entry's path, `name` its last component, `rel` its path below the root
/// ("name" directly in the root, "sub/name" below). The status record is a copy for the handler.
///
/// Symbolic links to folders raise their enter and leave events but are never opened, so a link
/// loop cannot make the walk endless. Links to files are reported as files with the status of the
/// file they point to.
class CFolderWalker
{
public:
    CFolderWalker() = default;
    virtual ~CFolderWalker() = default;
    CFolderWalker(const CFolderWalker&) = delete;
    CFolderWalker& operator=(const CFolderWalker&) = delete;

    /// Walks `root` depth first, listing each folder with `pattern` ("*.*" or "*" for every name,
    /// otherwise a shell wildcard) and opening subfolders when `recurse` is on; `user` is handed
    /// unchanged to every handler. A root that names a file raises one file event for it. False
    /// when a handler stopped the walk, the root is missing, or a folder could not be listed or
    /// its listing could not be read to the end (unless OnListingFailed lets the walk go on); the
    /// events raised until then stand.
    bool Walk(const std::string& root, const std::string& pattern, bool recurse, int user);

    virtual bool OnFolderEnter(const std::string& full, const std::string& name, const std::string& rel,
                               const FileStatus& status, int user);
    virtual bool OnFolderEnter(const std::string& name, const std::string& rel, const FileStatus& status, int user);
    virtual bool OnFolderEnter(const std::string& full, const FileStatus& status, int user);

    virtual bool OnFolderLeave(const std::string& full, const std::string& name, const std::string& rel,
                               const FileStatus& status, int user);
    virtual bool OnFolderLeave(const std::string& name, const std::string& rel, const FileStatus& status, int user);
    virtual bool OnFolderLeave(const std::string& full, const FileStatus& status, int user);

    virtual bool OnFile(const std::string& full, const std::string& name, const std::string& rel,
                        const FileStatus& status, int user);
    virtual bool OnFile(const std::string& name, const std::string& rel, const FileStatus& status, int user);
    virtual bool OnFile(const std::string& full, const FileStatus& status, int user);

    /// A folder of the walk (the root included) that could not be listed, or whose listing could
    /// not be read to its end, with the error. The walk stops there unless this returns true: it
    /// then goes on as if the folder held only the entries read before the error. Stops by default.
    virtual bool OnListingFailed(const std::string& full, int error);

private:
    enum class Event
    {
        FolderEnter,
        FolderLeave,
        File
    };

    bool Visit(const std::string& path, const std::string& rel);
    bool ListFolder(const std::string& path, std::vector<std::string>& names) const;
    bool Raise(Event event, const std::string& full, const std::string& name, const std::string& rel,
               const FileStatus& status);

    std::string m_strPattern;
    bool m_bRecurse = false;
    int m_nUser = 0;
};

} // namespace bf
