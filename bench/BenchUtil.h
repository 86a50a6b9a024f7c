// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace bf::bench {

/// Seconds of the fastest of `runs` calls of `f` (the first call warms the page cache).
template <typename F>
double BestSeconds(int runs, F f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        best = d.count() < best ? d.count() : best;
    }
    return best;
}

/// Copies `from` to `to` through one buffer of `bufferBytes`, as a plain buffered copy does.
bool CopyFile(const std::string& from, const std::string& to, std::size_t bufferBytes = 256 * 1024);

/// The size of a file, or -1.
std::int64_t FileSize(const std::string& path);

/// A realistic page of about `bytes` bytes: a head, then sections of headings, paragraphs with
/// inline markup, lists, tables, preformatted blocks and scripts, indented as editors write
/// them. Deterministic for a seed.
std::string MakePage(std::uint32_t seed, std::size_t bytes);

/// Writes `count` MakePage pages of 2 to 80 kB (sizes from a fixed seed) into `folder` as
/// page0000.html, page0001.html, ...; their paths in that order, or none when one cannot be
/// written. `bytes` gets their total size.
std::vector<std::string> WritePages(const std::string& folder, int count, double& bytes);

/// Appends MakePage-like sections to the file at `path` until it holds about `bytes` bytes,
/// without holding the page in memory.
bool WriteBigPage(const std::string& path, std::size_t bytes);

/// Every .html and .htm file below `folder` (a corpus of real pages), in sorted order.
std::vector<std::string> PagesBelow(const std::string& folder);

/// Peak resident memory of this process in kB (VmHWM).
long PeakResidentKb();

/// A fresh temporary folder.
std::string MakeTempDir();

/// Makes the window offscreen unless QT_QPA_PLATFORM says otherwise; before the application
/// object.
void UseOffscreenUnlessSet();

/// For a bench that opens a window: UseOffscreenUnlessSet, and a fresh temporary folder that
/// BRACKENFOLD_HOME is pointed at for the settings, which the caller removes.
std::string MakeWindowHome();

} // namespace bf::bench
