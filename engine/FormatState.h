// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CResultSink.h"
#include "engine/CTagIndex.h"
#include "engine/PageEncoding.h"
#include "engine/RenderSafeState.h"
#include "engine/ShortName.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bf {

/// Where the reader of a page stands: in text between tags, collecting a tag's name, inside a tag
/// after its name, or inside a comment (a tag named "!"). Inside a verbatim block text and tags
/// keep their own rules, told by FormatState::verbatim.
enum class FormatMode : std::uint8_t
{
    Text,
    Name,
    Tag,
    Comment,
};

/// Everything one pass over a page keeps between two pieces of its input: the settings, the
/// state of the rules with its initial values, and the sink's block being filled. The state
/// machine (FormatMachine.h) works on a copy of the flags and writes them back when it returns.
struct FormatState
{
    FormatState(const CTagIndex& tagIndex, PageEncoding pageEncoding, CResultSink& resultSink)
        : index(tagIndex), names(tagIndex.ShortNamesOf(pageEncoding)), sink(resultSink),
          blockBytes(resultSink.BlockBytes()), encoding(pageEncoding)
    {}

    /// Copies `size` bytes to the result through the sink's blocks, from the write position `o`
    /// in the current block; returns the new write position.
    char* Put(char* o, const char* data, std::size_t size);
    /// Hands the block up to `o` to the sink; returns the write position in the next block.
    char* Flush(char* o);
    /// Writes "<", the blanks kept before the name, and `name`, re-cased when `recase` says so.
    char* PutTagOpen(char* o, std::string_view name, bool recase);

    static constexpr std::size_t kSlackBytes = CResultSink::kSlackBytes;

    const CTagIndex& index;
    const CTagIndex::ShortNames names; ///< the index's short names for the page's encoding
    CResultSink& sink;
    const std::size_t blockBytes; ///< the sink's
    bool upperCaseTags = false;
    bool indent = true;
    bool crlf = false;
    bool renderSafe = false; ///< the render-safe mode runs the pass (RenderSafeRules.h)
    const PageEncoding encoding;

    char* block = nullptr; ///< the sink's block being filled
    std::size_t used = 0;  ///< bytes of it written

    FormatMode mode = FormatMode::Text;
    bool verbatim = false; ///< inside a verbatim block
    bool textSeen = false;
    bool suppressBlank = true;
    bool atLineStart = true;
    bool needIndent = true;
    std::uint8_t traits = 0; ///< TagTrait set of the current tag, once its name is complete
    std::int64_t depth = 0;
    std::string tagName;       ///< the name collected so far, when a piece of input ended inside it
    std::string awaitedEndTag; ///< inside a verbatim block: "/" and the opening tag's name
    ShortName awaitedKey;      ///< the same folded, when it folds byte by byte; else empty
    std::string pending;       ///< blanks between "<" and the name inside a verbatim block
    /// The bytes of a name that the page's last piece ends within, padded with zeros: read as a
    /// block, where the page has too few bytes left for one.
    std::array<std::uint8_t, 32> pageEnd{};
    RenderSafeState safe; ///< the render-safe mode's own state

    /// The open gap between two things written, for rules that hold gaps (FormatRules.h).
    struct HeldGap
    {
        std::ptrdiff_t at = 0;                    ///< where it begins in the block; -1 while a thing is being written
        std::uint8_t source = 0;                  ///< what the page had in it: 0 nothing, 1 blanks only, 2 a line feed
        SafeNeighbour left = SafeNeighbour::Edge; ///< what stands before it
        SafeNeighbour tagSide = SafeNeighbour::Shown; ///< the current tag, beside a gap
    } gap;
};

} // namespace bf
