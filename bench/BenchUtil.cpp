// SPDX-License-Identifier: MIT
#include "bench/BenchUtil.h"

#include "job/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace bf::bench {

// Supplies the benches with generated pages, scratch folders and small file and memory
// measurements. Page text comes from a seeded writer that appends to its own string: MakePage
// returns that string whole, WritePages saves one such page per file, and WriteBigPage empties it
// to disk batch by batch. All choices within a page draw from one random sequence, so adding,
// removing or reordering a draw changes the text after it. The window helpers work through
// environment variables and must run before the code that reads them.
bool CopyFile(const std::string& from, const std::string& to, std::size_t bufferBytes)
{
    const int in = ::open(from.c_str(), O_RDONLY);
    if (in < 0)
        return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) {
        ::close(in);
        return false;
    }
    auto buffer = std::make_unique<char[]>(bufferBytes);
    bool ok = true;
    for (ssize_t n; ok && (n = ::read(in, buffer.get(), bufferBytes)) > 0;)
        ok = ::write(out, buffer.get(), static_cast<std::size_t>(n)) == n;
    ::close(in);
    // The close comes first in the condition so that the descriptor is released after a failed
    // write too, and an error reported only at close still fails the copy.
    return ::close(out) == 0 && ok;
}

std::int64_t FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

std::vector<std::string> PagesBelow(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> pages;
    std::error_code ec;
    // The error-code overloads end the walk at a folder that cannot be read instead of throwing;
    // the pages found until then are still returned.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && bf::IsHtmlExtension(it->path().extension().string()))
            pages.push_back(it->path().string());
    }
    // Directory order is unspecified, so sorting is what makes two runs take the pages in the same
    // order.
    std::sort(pages.begin(), pages.end());
    return pages;
}

namespace {

// The first 24 words are ASCII and the last 8 Japanese. The Pick(24) calls below depend on this
// order to keep link and bold text ASCII.
const char* const kWords[] = {"the",    "engine", "reads",  "every", "byte",     "once",   "and",   "writes",
                              "result", "beside", "source", "table", "folder",   "page",   "with",  "tags",
                              "indent", "line",   "break",  "block", "content",  "option", "level", "slider",
                              "日本語", "文書",   "表示",   "設定",  "ファイル", "結果",   "変換",  "見出し"};

struct PageWriter
{
    std::mt19937 rng;
    std::string out;

    explicit PageWriter(std::uint32_t seed) : rng(seed) {}

    // Gives 0 to n - 1; `n` must be positive. The standard fixes the output of mt19937 but not
    // that of its distributions, so the plain remainder keeps pages identical across standard
    // libraries.
    int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    void Words(int n)
    {
        for (int i = 0; i < n; ++i) {
            if (i)
                out += Pick(9) == 0 ? "\n      " : " ";
            out += kWords[Pick(static_cast<int>(std::size(kWords)))];
            // A link follows about one word in 14. Bold is drawn only when no link was, so it
            // follows 13/14 x 1/18, about one word in 19. Neither counts towards `n`.
            if (Pick(14) == 0) {
                out += " <a href=\"page";
                out += std::to_string(Pick(1000));
                out += ".html\" class=\"ref\">";
                out += kWords[Pick(24)];
                out += "</a>";
            } else if (Pick(18) == 0) {
                out += " <b>";
                out += kWords[Pick(24)];
                out += "</b>";
            }
        }
    }
    /// `n` words between `open` and `close`.
    void Wrapped(const char* open, int n, const char* close)
    {
        out += open;
        Words(n);
        out += close;
    }
    void Section()
    {
        out += "  <div class=\"section\" id=\"s";
        out += std::to_string(Pick(100000));
        // The opening string first ends the div tag begun above, then starts a heading of 3 to 7
        // words.
        Wrapped("\">\n    <h2>", 3 + Pick(5), "</h2>\n");
        for (int p = 0, n = 1 + Pick(4); p < n; ++p)
            Wrapped("    <p>\n      ", 20 + Pick(60), "\n    </p>\n");
        switch (Pick(5)) {
        case 0:
            out += "    <ul>\n";
            for (int i = 0, n = 2 + Pick(8); i < n; ++i)
                Wrapped("      <li>", 4 + Pick(10), "</li>\n");
            out += "    </ul>\n";
            break;
        case 1:
            out += "    <table border=\"1\">\n";
            for (int r = 0, n = 2 + Pick(10); r < n; ++r) {
                out += "      <tr>\n";
                for (int c = 0; c < 3; ++c)
                    Wrapped("        <td>", 1 + Pick(4), "</td>\n");
                out += "      </tr>\n";
            }
            out += "    </table>\n";
            break;
        case 2:
            out += "    <pre class=\"code\">\n";
            for (int i = 0, n = 2 + Pick(10); i < n; ++i)
                Wrapped("    if (a < b &amp;&amp; c > d) {\n        x = f(a, b);   // ", 3, "\n    }\n");
            out += "</pre>\n";
            break;
        case 3:
            // The script holds a bare < and quoted b tags, which are script text and not markup.
            out += "    <script type=\"text/javascript\">\n      var n = 0;\n      for (var i = 0; i < 10; i++) { n += "
                   "i; }\n"
                   "      document.getElementById(\"x\").innerHTML = \"<b>\" + n + \"</b>\";\n    </script>\n";
            break;
        default:
            Wrapped("    <!-- ", 6, " -->\n    <img src=\"figure.png\" alt=\"figure\"><br>\n");
            break;
        }
        out += "  </div>\n";
    }
};

const char kHead[] = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n  <meta charset=\"UTF-8\">\n"
                     "  <title>Generated page</title>\n  <link rel=\"stylesheet\" href=\"style.css\">\n"
                     "</head>\n<body>\n";
const char kTail[] = "</body>\n</html>\n";

} // namespace

std::string MakePage(std::uint32_t seed, std::size_t bytes)
{
    PageWriter w(seed);
    w.out = kHead;
    // Sections are added whole, so a page usually ends somewhat past `bytes`. sizeof kTail is 17
    // with its terminator: for 2000 bytes, sections are added while the text is shorter than 1983.
    // A very small `bytes` gives just head and tail.
    while (w.out.size() + sizeof kTail < bytes)
        w.Section();
    w.out += kTail;
    // A member is not moved implicitly on return; without std::move the whole page would be
    // copied.
    return std::move(w.out);
}

std::vector<std::string> WritePages(const std::string& folder, int count, double& bytes)
{
    std::mt19937 rng(2080);
    std::vector<std::string> paths;
    bytes = 0;
    for (int i = 0; i < count; ++i) {
        // Gives 2000 to 79999 bytes. Sizes have their own generator and each page is seeded by its
        // index, so page 7 is the same whatever `count` is.
        const std::size_t size = 2000 + rng() % 78000;
        char name[32];
        std::snprintf(name, sizeof name, "/page%04d.html", i);
        const std::string page = MakePage(static_cast<std::uint32_t>(i), size);
        std::ofstream file(folder + name, std::ios::binary | std::ios::trunc);
        // Closing inside the condition flushes the buffered rest, so a failure at that point is
        // noticed too. Files already written stay in the folder.
        if (!file.write(page.data(), static_cast<std::streamsize>(page.size())) || (file.close(), !file))
            return {};
        bytes += static_cast<double>(page.size());
        paths.push_back(folder + name);
    }
    return paths;
}

bool WriteBigPage(const std::string& path, std::size_t bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    PageWriter w(12345);
    std::size_t total = 0;
    file << kHead;
    total += sizeof kHead - 1;
    while (total < bytes) {
        w.out.clear();
        // Only one batch of 64 sections is in memory at a time. The size is checked between
        // batches, so the file can pass `bytes` by up to a batch and the tail.
        for (int i = 0; i < 64; ++i)
            w.Section();
        file.write(w.out.data(), static_cast<std::streamsize>(w.out.size()));
        total += w.out.size();
    }
    file << kTail;
    return file.good();
}

long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind from position 0 is a prefix test. strtol skips the blanks after the colon and
        // stops before the unit.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::string MakeTempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bf-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` then holds the real path; on failure the
    // result is empty, which callers must check.
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

void UseOffscreenUnlessSet()
{
    // A value already set, even an empty one, is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

std::string MakeWindowHome()
{
    UseOffscreenUnlessSet();
    const std::string home = MakeTempDir();
    ::setenv("BRACKENFOLD_HOME", home.c_str(), 1);
    return home;
}

} // namespace bf::bench
