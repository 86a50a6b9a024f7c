// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CTagIndex.h"
#include "engine/CTagList.h"
#include "engine/CleanOptions.h"
#include "engine/EncodingSniffer.h"
#include "engine/FormatMachines.h"
#include "engine/TagListTexts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace bf {

class CPageSource;
class CResultSink;

/// The cleaning engine: rewrites one HTML page in a single forward pass over its bytes,
/// breaking lines and indenting around the tags of its lists. One object serves any number of
/// files in turn, on one thread at a time; a call changes nothing in it.
class CHtmlFormatter
{
public:
    /// The tags whose content is copied unchanged up to the matching closing tag.
    static constexpr std::string_view kVerbatimTagText = "SCRIPT\r\nPRE\r\nPLAINTEXT\r\nXMP\r\nLISTING\r\n";

    CHtmlFormatter();
    /// With the lists of `texts` from the start: the index is built once, not for the defaults first.
    explicit CHtmlFormatter(const TagListTexts& texts);

    /// Fills the four lists from the three texts (the block list also gets the verbatim tags).
    void SetTagLists(const TagListTexts& texts);

    /// `name` as written, perhaps with a leading "/": is it the opening or closing tag of a block tag?
    bool IsBlockTag(std::string_view name, PageEncoding enc = PageEncoding::TwoByte) const;
    bool IsBlockOpenTag(std::string_view name, PageEncoding enc = PageEncoding::TwoByte) const;
    bool IsBlockCloseTag(std::string_view name, PageEncoding enc = PageEncoding::TwoByte) const;

    /// Size, line end and character rules of the page at `path`. False when its status cannot be
    /// taken (nothing written) or it cannot be opened (only `*size` written).
    static bool SniffEncoding(const char* path, std::int64_t* size, bool* crlf, bool* shiftJis,
                              PageEncoding* encoding = nullptr);

    /// Cleans `sourcePath` into `resultPath` (created, or emptied). True when the whole source was
    /// read and the whole result written and closed; on false after the result was opened the
    /// result file is deleted, so a partial result never remains. `*sourceSize` is the size
    /// before reading; `*resultSize` is written only on success. On false, errno tells why:
    /// the failing call's code, EILSEQ for a page that ends inside a two-byte character, ENODATA
    /// for one that became shorter while it was read.
    bool Reformat(const char* sourcePath, const char* resultPath, std::int64_t* sourceSize, std::int64_t* resultSize,
                  const CleanOptions& options) const;
    /// The same with the options as two flags: tag names in capitals, indentation written.
    bool Reformat(const char* sourcePath, const char* resultPath, std::int64_t* sourceSize, std::int64_t* resultSize,
                  bool upperCaseTags, bool indent) const;

    /// The same pass into a result file the caller has opened for writing: written from its
    /// current offset and cut there at the end; left open, and on false left as it is for the
    /// caller to discard. errno as for Reformat.
    bool ReformatInto(const char* sourcePath, int resultFd, std::int64_t* sourceSize, std::int64_t* resultSize,
                      const CleanOptions& options) const;

    /// The same pass from a source of the caller's into a sink of the caller's (a pipe, a sink that
    /// compares as it takes). `size` bounds what is read: a source of unknown length is given a
    /// size past its end and ends the page by bringing `remaining` to 0, once at least the examined
    /// start of the page (kSniffPrefixBytes + 1 bytes) was read. errno as for Reformat.
    bool ReformatStream(CPageSource& source, std::int64_t size, CResultSink& sink, const CleanOptions& options) const;

    /// The same pass over bytes in memory. `chunk` (0: all at once) hands the pass its input in
    /// pieces of at most that many bytes, as a file read would; `lanes` chooses the instruction
    /// set of its scanner (the widest the processor has by default); `blockBytes` the size of the
    /// result's blocks (0: by the page's size), for a check of what happens where they end. False,
    /// with `result` holding what was written so far, when the last character's trail byte is
    /// missing.
    bool FormatBytes(std::string_view source, std::string& result, const CleanOptions& options, std::size_t chunk = 0,
                     ScanLanes lanes = ScanLanes::Best, std::size_t blockBytes = 0) const;

    const CTagList& BlockTags() const { return m_blockTags; }
    const CTagList& FCrTags() const { return m_fcrTags; }
    const CTagList& BCrTags() const { return m_bcrTags; }
    const CTagList& VerbatimTags() const { return m_verbatimTags; }

private:
    /// The source opened for reading, proven a regular file; its size in `*sourceSize`, and its
    /// status in `*status` where asked. -1 on failure.
    static int OpenSource(const char* sourcePath, std::int64_t* sourceSize, struct stat* status = nullptr);
    /// The pass from `src` into `dst`; `dst` is cut where the result ends, unless it is known to
    /// have held no more than that. `heldBytes` is its size before the pass when it was opened
    /// at its start for the pass; -1 for a caller's file, written from its current offset.
    bool Clean(int src, std::int64_t sourceSize, int dst, std::int64_t* resultSize, const CleanOptions& options,
               std::int64_t heldBytes = -1) const;

    CTagList m_blockTags;
    CTagList m_fcrTags;
    CTagList m_bcrTags;
    CTagList m_verbatimTags;
    CTagIndex m_index;
};

} // namespace bf
