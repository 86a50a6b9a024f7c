// SPDX-License-Identifier: MIT
#include "job/CommandLinePages.h"

#include "job/CFolderWalker.h"
#include "job/CommandLine.h"
#include "job/PageFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace bf {

namespace {

/// Collects the pages of a walk; folders it cannot list become refusals, and the walk goes on.
class CPageCollector : public CFolderWalker
{
public:
    CPageCollector(std::vector<std::string>& pages, std::vector<RefusedArgument>& refused)
        : m_pages(pages), m_refused(refused)
    {}

    using CFolderWalker::OnFile;
    bool OnFile(const std::string& full, const std::string& name, const std::string&, const FileStatus&, int) override
    {
        if (IsListedPageName(name))
            m_pages.push_back(full);
        return true;
    }

    bool OnListingFailed(const std::string& full, int error) override
    {
        m_refused.push_back({full, std::string("a folder that cannot be listed: ") + std::strerror(error)});
        return true;
    }

private:
    // Both vectors belong to the caller, so they must outlive the collector.
    std::vector<std::string>& m_pages;
    std::vector<RefusedArgument>& m_refused;
};

// stat follows symbolic links, so a link to a folder counts as a folder here. A path that stat
// fails on does not, and is left to the page checks.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void AddPagesBelow(const std::string& folder, std::vector<std::string>& pages, std::vector<RefusedArgument>& refused)
{
    // Gathered apart from `pages`, so that the sort below orders this folder's pages only and
    // leaves those of earlier arguments where they are.
    std::vector<std::string> found;
    CPageCollector collector(found, refused);
    // `refused` may already hold entries from earlier arguments. Only a change in its size shows
    // that OnListingFailed gave a reason during this walk; a failed walk without one gets a
    // refusal for the folder itself.
    const std::size_t refusedBefore = refused.size();
    if (!collector.Walk(folder, "*", true, 0) && refused.size() == refusedBefore)
        refused.push_back({folder, std::string("a folder that cannot be walked: ") + std::strerror(errno)});
    std::sort(found.begin(), found.end());
    pages.insert(pages.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

void AddArgumentPages(const std::string& argument, bool recursive, std::vector<std::string>& pages,
                      std::vector<RefusedArgument>& refused)
{
    // A folder first: one may have an HTML name, and it is still no page.
    if (IsFolder(argument)) {
        if (recursive)
            AddPagesBelow(argument, pages, refused);
        else
            refused.push_back({argument, "a folder; add -r to clean the pages in it"});
    } else if (IsCleanableArgument(argument)) {
        pages.push_back(argument);
    } else {
        refused.push_back({argument, WhyNotCleanable(argument)});
    }
}

// `argument` outlives each read, so a name cut by the end of the buffer is joined up: "pa" at the
// end of one read and "ge.html\n" at the start of the next give "page.html".
bool ReadArgumentList(std::FILE* file, bool nulSeparated, std::vector<std::string>& arguments)
{
    const char separator = nulSeparated ? '\0' : '\n';
    std::string argument;
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        for (std::size_t pos = 0; pos < got;) {
            const char* end = static_cast<const char*>(std::memchr(buffer + pos, separator, got - pos));
            const std::size_t stop = end ? static_cast<std::size_t>(end - buffer) : got;
            argument.append(buffer + pos, stop - pos);
            if (!end)
                break;
            if (!argument.empty())
                arguments.push_back(std::move(argument));
            // A moved-from string has an unspecified value, so it is emptied before the next name
            // is appended.
            argument.clear();
            pos = stop + 1;
        }
        // fread returns less than asked only at the end of the file or on an error; ferror tells
        // the two apart.
        if (got < sizeof buffer)
            break;
    }
    // After an error the unfinished name is dropped, as it may be cut short.
    if (std::ferror(file))
        return false;
    if (!argument.empty())
        arguments.push_back(std::move(argument));
    return true;
}

} // namespace bf
