// SPDX-License-Identifier: MIT
#include "engine/CHtmlFormatter.h"

#include "tests/engine/FormatCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace bf::test {
namespace {

using namespace std::string_view_literals;

// A letter right after a high byte is written after an octal escape ("\202a"): a hex escape would take it in.

struct Case
{
    const char* name;
    // A plain literal becomes a view that ends at its first NUL, so cases with NUL bytes in them
    // need the sv suffix.
    std::string_view in, want;
    bool upper = false;
    bool indent = true;
};

// One formatter serves all cases of a call, and each case names itself in the trace, so a failure
// in a long table can be found by its name.
void RunCases(const CHtmlFormatter& f, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFormat(f, c.in, std::string(c.want), c.upper, c.indent);
    }
}

// Four worked examples format this one page and differ only in upper and indent, so their wanted
// texts differ only in the case of the tag names and in the tabs.
constexpr std::string_view kPage = "<html><head><title>T</title></head><body>\n"
                                   "<table><tr><td>a</td><td>b</td></tr></table>\n</body></html>\n";

// The documented examples, run with the documented lists. Each is also run as a CR LF page.
const std::initializer_list<Case> kWorkedExamples = {
    {"page", kPage,
     "<html>\n\t<head>\n\t\t<title>\n\t\tT</title>\n\t</head>\n\t<body>\n\t\t<table>\n\t\t\t<tr>\n"
     "\t\t\t\t<td>a</td>\n\t\t\t\t<td>b</td>\n\t\t\t</tr>\n\t\t</table>\n\t</body>\n</html>\n"},
    {"page in capitals", kPage,
     "<HTML>\n\t<HEAD>\n\t\t<TITLE>\n\t\tT</TITLE>\n\t</HEAD>\n\t<BODY>\n\t\t<TABLE>\n\t\t\t<TR>\n"
     "\t\t\t\t<TD>a</TD>\n\t\t\t\t<TD>b</TD>\n\t\t\t</TR>\n\t\t</TABLE>\n\t</BODY>\n</HTML>\n",
     true},
    {"page without indentation", kPage,
     "<html>\n<head>\n<title>\nT</title>\n</head>\n<body>\n<table>\n<tr>\n<td>a</td>\n<td>b</td>\n</tr>\n"
     "</table>\n</body>\n</html>\n",
     false, false},
    {"page in capitals without indentation", kPage,
     "<HTML>\n<HEAD>\n<TITLE>\nT</TITLE>\n</HEAD>\n<BODY>\n<TABLE>\n<TR>\n<TD>a</TD>\n<TD>b</TD>\n</TR>\n"
     "</TABLE>\n</BODY>\n</HTML>\n",
     true, false},
    {"blanks and blank lines in text", "<P>Hello   world\n\n\nnext line</P>", "<p>Hello world\nnext line</p>"},
    {"doctype and comment", "<!DOCTYPE html>\n<!--  a   comment\n    second -->\n<b>x</b> <i>y</i>",
     "<!doctype html><!--  a   comment\n    second --><b>x</b><i>y</i>"},
    {"line feed inside a tag", "<a\nhref=x>l</a>", "<a href=x>l</a>"},
    {"script inside a block", "<div>\n<script>\n  if (a<b && c>d) x();\n</script>\n</div>",
     "<div>\n\t<script>\n  if (a<b && c>d) x();\n\t</script>\n</div>\n"},
    {"br with and without slash", "<br/>text<br>more", "<br/>text\n<br>\nmore"},
    {"leading blanks of the page", "   \n\n  text", "text"},
    {"empty page", "", ""},
    {"stray closing block tag", "</div>\n<div><div>x</div></div>", "</div>\n<div>\n<div>\n\tx\n</div>\n</div>\n"},
    {"katakana with the Shift_JIS flag", "<meta charset=Shift_JIS>\xb1<b>x", "<META charset=Shift_JIS>\xb1<B>x", true},
    {"no katakana without the flag", "<meta charset=EUC-JP>\xb1<b>x", "<META charset=EUC-JP>\xb1<b>x", true},
};

TEST(CHtmlFormatterTest, WorkedExamples)
{
    RunCases(ExampleFormatter(), kWorkedExamples);
}

TEST(CHtmlFormatterTest, WorkedExamplesWithCrLfLineEnds)
{
    const CHtmlFormatter f = ExampleFormatter();
    for (const Case& c : kWorkedExamples) {
        // Without a line feed the input gives no sign of a CR LF page, so the formatter would
        // write plain line feeds. The wanted text may still contain some, as in "br with and
        // without slash", and turning those into CR LF would ask for the wrong result.
        if (c.in.find('\n') == std::string_view::npos)
            continue;
        SCOPED_TRACE(c.name);
        ExpectFormat(f, ToCrLf(c.in), ToCrLf(c.want), c.upper, c.indent);
    }
}

// An FCr entry puts a line break before its tag and a BCr entry puts one after it: td breaks
// before itself, /td after itself. A line break in the page survives after text but not after a
// tag, and a run of them shrinks to one. Blanks before a kept break shrink to one blank but do not
// vanish.
TEST(CHtmlFormatterTest, TextTagsAndLineBreaks)
{
    // A tag ends at its first >, quoted or not. In the case with title="a>b" the div is therefore
    // complete after the a, and the rest, b with its quote and >, is text that goes on a new line
    // with one tab. A name ends at a hyphen, so of MY-TAG only MY changes its case.
    RunCases(ExampleFormatter(),
             {
                 {"one line break survives a run", "a\n\n\nb", "a\nb"},
                 {"line break after a tag is dropped", "a\n<b>\nc", "a\n<b>c"},
                 {"blank after a tag is dropped", "</b> \t <i>", "</b><i>"},
                 {"tab in text becomes a space", "a\tb", "a b"},
                 {"blanks before a line break stay", "a  \nb", "a \nb"},
                 {"block tag after text on its line", "x<div>y", "x\n<div>\n\ty"},
                 {"block tag after a kept line break", "x\n<div>y", "x\n<div>\n\ty"},
                 {"line break before an FCr tag", "a<td>b<td>c", "a\n<td>b\n<td>c"},
                 {"line break after a BCr tag", "a</td>b", "a</td>\nb"},
                 {"closing tag of an FCr entry is inline", "a</br>b", "a</br>b"},
                 {"closing block tag on a line of its own", "a</tr>b", "a\n</tr>\nb"},
                 {"tag at a line start is indented", "<div>\n<b>x</b>\n</div>", "<div>\n\t<b>x</b>\n</div>\n"},
                 {"blanks between attributes squeezed", "<a  href=x \n\t title=y >z</a>", "<a href=x title=y >z</a>"},
                 {"blanks after < dropped", "< \n b>x", "<b>x"},
                 {"quotes have no meaning", "<div title=\"a>b\">", "<div title=\"a>\n\tb\">"},
                 {"> outside a tag is text", "a > b", "a > b"},
                 {"< inside a tag is text of the tag", "<a b<c>d", "<a b<c>d"},
                 {"name ends at -", "<MY-TAG x>", "<my-TAG x>"},
                 {"processing instruction in capitals", "<?xml version=1?>", "<?XML version=1?>", true},
                 {"only the name is re-cased", "<A HREF=X>T</A>", "<a HREF=X>T</a>"},
                 {"CR bytes are dropped", "a\rb\r<B\r>c\r", "ab<b>c"},
                 {"CR inside a block is dropped too", "<pre>a\rb</pre>", "<pre>ab</pre>\n"},
             });
}

// Blanks and line breaks inside a comment are kept, but the comment ends at its first >, like a
// tag. In the first case the blank after that > is dropped as after a tag, and "b --" with its >
// is ordinary text.
TEST(CHtmlFormatterTest, CommentsKeepBlanks)
{
    // A comment is a tag whose name is the bare exclamation mark: a hyphen, a blank or > right
    // after it ends the name there. With !x the name goes on, so it is an ordinary tag and its two
    // blanks become one. Indentation goes after a comment line's own blanks, so two blanks and x
    // inside a div become two blanks, a tab and x.
    RunCases(ExampleFormatter(),
             {
                 {"comment ends at its first >", "<!-- a > b -->", "<!-- a >b -->"},
                 {"tab in a comment becomes a space", "<!--\t\tx-->", "<!--  x-->"},
                 {"indentation after the comment's own blanks", "<div><!--\n  x\n-->", "<div>\n\t<!--\n  \tx\n\t-->"},
                 {"blank after ! starts a comment", "<! x  y>", "<! x  y>"},
                 {"a ! name alone is a comment", "<!>  a", "<!>a"},
                 {"!x is no comment", "<!x  y>", "<!x y>"},
                 {"line breaks of a comment remain without text", "<!--\n\n-->", "<!--\n\n-->"},
             });
}

// Once a verbatim tag has opened, everything is copied until the end tag of the same name: inner
// tags keep their case, td and br cause no breaks, and the end tag of another verbatim tag is mere
// content. The opening and the closing tag themselves are re-cased, and a line break follows the
// closing one.
TEST(CHtmlFormatterTest, VerbatimBlocks)
{
    // The end tag gets its indentation where it stands, even when content precedes it on the line.
    // Inside one div, that puts a tab between "  x " and the closing pre; with no block around it
    // the depth is 0 and no tab appears. A block that is never closed gets no line break at its
    // end.
    RunCases(ExampleFormatter(),
             {
                 {"tags in a block keep their case", "<PRE><B>x</B></PRE>", "<pre><B>x</B></pre>\n"},
                 {"blanks and tabs in a block stay", "<xmp>  a \t b\n\n</xmp>", "<xmp>  a \t b\n\n</xmp>\n"},
                 {"end tag found without regard to case", "<Script>x</SCRIPT>", "<script>x</script>\n"},
                 {"end tag in capitals", "<script>x</script >y", "<SCRIPT>x</SCRIPT >\ny", true},
                 {"other verbatim tag does not end the block", "<pre><xmp></xmp></pre>", "<pre><xmp></xmp></pre>\n"},
                 {"end tag indented after the line's own content", "<div><pre>\n  x </pre></div>",
                  "<div>\n\t<pre>\n  x \t</pre>\n</div>\n"},
                 {"no FCr break inside a block", "<pre>a<td>b<br>c</pre>", "<pre>a<td>b<br>c</pre>\n"},
                 {"plaintext and listing are verbatim", "<plaintext> a  b</plaintext><listing> c  d</listing>",
                  "<plaintext> a  b</plaintext>\n<listing> c  d</listing>\n"},
                 {"verbatim tag that is not closed runs to the end", "<pre> a  <B>", "<pre> a  <B>"},
             });
}

// A "<" without a name, or a name cut off by the end of the page, is written as it stood.
TEST(CHtmlFormatterTest, UnfinishedTagsLoseNoByte)
{
    // Inside a block a < swallows everything up to the next >. In "if (a < b)" that is the > of
    // the script's own end tag, so the block never closes and no line break is added at the end.
    // In "if (a < b) c = d > e;" the > comes earlier, the end tag is found and the line break
    // appears. Blanks after a < are dropped in text but kept in a block. A name cut off by the end
    // of the page keeps its case even when capitals are asked for.
    RunCases(ExampleFormatter(),
             {
                 {"empty tag", "a<>b", "a<>b"},
                 {"blank tag", "a< >b", "a<>b"},
                 {"< at the end", "a<", "a<"},
                 {"< and blanks at the end", "a< \n\t", "a<"},
                 {"name at the end keeps its case", "x<abC", "x<abC", true},
                 {"closing name at the end", "<b>x</B", "<b>x</B"},
                 {"empty tag in a block", "<script>< ></script>", "<script>< ></script>\n"},
                 {"< in a block opens a tag that only > ends", "<script>if (a < b)\n</script>",
                  "<script>if (a < b)\n</script>"},
                 {"blank before a name in a block", "<script>if (a < b) c = d > e;\n</script>",
                  "<script>if (a < b) c = d > e;\n</script>\n"},
                 {"name runs on into the end tag", "<script>a < b</script>", "<script>a < b</script>"},
                 {"line break before a name in a block", "<pre>x <\n y</pre>", "<pre>x <\n y</pre>"},
                 {"end tag with a blank after its <", "<div><pre>x< /pre></div>", "<div>\n\t<pre>x\t< /pre>\n</div>\n"},
                 {"unfinished end tag of a block", "<pre>x</pre", "<pre>x</pre"},
             });
}

// The encoding decides which bytes are letters. With no charset named, \202 and the a after it are
// one character, so the a stays small. The byte \261 is a whole katakana in Shift_JIS, so the a
// after it becomes A, but in EUC-JP it is a lead byte and takes the a as its trail.
TEST(CHtmlFormatterTest, TwoByteAndUtf8Pages)
{
    // Reading a UTF-8 page in pairs would lose tags: of e8 aa 9e before a closing b tag, the 9e
    // would pair with the < and hide it. The wanted capitals show that the tag was seen. A trail
    // byte has no other meaning either: a blank after \x82 does not end the name, so the x behind
    // it is still re-cased. The byte-order mark leaves the formatter at the start of the page,
    // where a line break is dropped.
    RunCases(
        ExampleFormatter(),
        {
            {"trail letter of a two-byte name is kept", "<\202a>", "<\202a>", true},
            {"blank as trail byte does not end a name", "<b\x82 x>", "<B\x82 X>", true},
            {"line feed and CR as trail bytes are text", "a\x82\nb\x82\rc", "a\x82\nb\x82\rc"},
            {"< as trail byte starts no tag", "\x82<b>", "\x82<b>"},
            {"katakana name letter re-cased", "<meta charset=shift_jis><\261a>", "<META charset=shift_jis><\261A>",
             true},
            {"two-byte name letter not re-cased", "<meta charset=euc-jp><\261a>", "<META charset=euc-jp><\261a>", true},
            {"EUC-JP page", "<meta charset=EUC-JP>\n<p>\xa4\xa2\xa4\xa4  \xa4\xa6</p>\n<div>\xb0\xa1</div>",
             "<meta charset=EUC-JP><p>\xa4\xa2\xa4\xa4 \xa4\xa6</p>\n<div>\n\t\xb0\xa1\n</div>\n"},
            {"Shift_JIS page with CR LF", "<meta charset=Shift_JIS>\r\n<div>\x82\xa0\xb1\r\n\x95\\</div>\r\n",
             "<meta charset=Shift_JIS>\r\n<div>\r\n\t\x82\xa0\xb1\r\n\t\x95\\\r\n</div>\r\n"},
            {"UTF-8 page sees its tags", "\xe6\x97\xa5\xe6\x9c\xac<b>\xe8\xaa\x9e</b>",
             "\xe6\x97\xa5\xe6\x9c\xac<B>\xe8\xaa\x9e</B>", true},
            {"UTF-8 name letter after a character", "<\343\201\202a>", "<\343\201\202A>", true},
            {"stray byte stands alone in a UTF-8 page", "<meta charset=utf-8><\202a>", "<META charset=utf-8><\202A>",
             true},
            {"UTF-8 page cut inside a character", "<meta charset=utf-8>x\xe3\x81", "<meta charset=utf-8>x\xe3\x81"},
            {"byte-order mark counts as no text", "\xef\xbb\xbf\n<p>x", "\xef\xbb\xbf<p>x"},
            {"byte-order mark before a block tag", "\xef\xbb\xbf<html>x</html>", "\xef\xbb\xbf<html>\n\tx\n</html>\n"},
            {"byte-order mark on a CR LF page", "\xef\xbb\xbf<div>\r\nx</div>",
             "\xef\xbb\xbf<div>\r\n\tx\r\n</div>\r\n"},
            {"byte-order mark only", "\xef\xbb\xbf", "\xef\xbb\xbf"},
        });
}

// What the first pieces of a page say holds for all of it, however long it is.
TEST(CHtmlFormatterTest, SniffingDecidesForTheWholePage)
{
    std::string lines;
    // These lines come to only 200 bytes, yet what follows them is no longer examined, because the
    // limit counts pieces and not bytes. The long text below reaches the same limit with 2 +
    // 102196 + 2 = 102200 bytes, which is 100 times 1022.
    for (int i = 0; i < 100; ++i)
        lines += "a\n";
    // 100 full pieces, the last cut inside a UTF-8 character that the rest of the page completes.
    const std::string examined = "\xc3\xa9" + std::string(100 * 1022 - 4, 'a') + "\xe3\x81";
    struct Case
    {
        const char* name;
        // The texts are joined at run time, so this local Case owns them; the views of the outer
        // Case would point to strings that are already gone.
        std::string in, want;
    } cases[] = {
        {"one CR LF gives CR LF everywhere", "a\r\nb\nc", "a\r\nb\r\nc"},
        {"CR LF after the examined part", lines + "b\r\nc", lines + "b\nc"},
        {"UTF-8 cut off where the examined part ends", examined + "\x82<b>\xe8\xaa\x9e</b>",
         examined + "\x82<B>\xe8\xaa\x9e</B>"},
        {"charset after the examined part", lines + "<meta charset=shift_jis>\xb1<b>",
         lines + "<META charset=shift_jis>\xb1<b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capitals make the chosen encoding visible. After a charset that comes too late, \xb1
        // still pairs with the < and the b stays small; a page read as Shift_JIS would give B.
        ExpectFormat(ExampleFormatter(), c.in, c.want, true, true, {0, 3});
    }
}

// A NUL neither ends a name nor is skipped. With capitals, b and NUL is still re-cased, but DIV
// and NUL is not the list's DIV, so that tag stays inline and brings no line break or tab.
TEST(CHtmlFormatterTest, NulBytesAreOrdinaryCharacters)
{
    RunCases(ExampleFormatter(), {
                                     {"in text", "a\0\0b"sv, "a\0\0b"sv},
                                     {"in a name", "<b\0>x"sv, "<B\0>x"sv, true},
                                     {"a name with NUL is no list entry", "<DIV\0>x"sv, "<div\0>x"sv},
                                     {"in a block", "<pre>\0</pre>"sv, "<pre>\0</pre>\n"sv},
                                 });
}

// A page fails when its last byte is a lead byte without a trail. In the Shift_JIS case \xb1 is
// complete and \x82 is left alone, while in the EUC-JP case \xb1 itself is the unfinished one. A
// page that declares utf-8 and is cut inside a character is accepted, as TwoByteAndUtf8Pages
// shows.
TEST(CHtmlFormatterTest, PageEndingInsideACharacterFails)
{
    const CHtmlFormatter f = ExampleFormatter();
    for (const std::string_view in : {
             "ab\x82"sv,
             "\x82"sv,
             "<div>\xa4\xa2\xa4"sv,
             "<meta charset=shift_jis>\xb1\x82"sv,
             "<meta charset=euc-jp>\xb1"sv,
             // Cut off at the very end, these bytes are no UTF-8 page; in pairs the last byte is alone.
             "ab\xe3\x81\x82\xe3\x81"sv,
         }) {
        // The inputs hold bytes that are no valid text by themselves; PrintToString escapes them,
        // so the trace stays readable.
        SCOPED_TRACE(testing::PrintToString(std::string(in)));
        ExpectFormat(f, in, std::nullopt, false, true);
    }
}

// The counterpart of the failing EUC-JP page: the same last byte \xb1 is a whole character here,
// so nothing is missing.
TEST(CHtmlFormatterTest, KatakanaAtTheEndOfAShiftJisPage)
{
    ExpectFormat(ExampleFormatter(), "<meta charset=shift_jis>\xb1", std::string("<meta charset=shift_jis>\xb1"), false,
                 true);
}

TEST(CHtmlFormatterTest, NothingCarriesOverBetweenPages)
{
    const CHtmlFormatter f = ExampleFormatter();
    // Each page stops with something else unfinished: two open blocks and a script, a comment, the
    // name of a verbatim tag, and the name of an inline tag.
    for (const std::string_view first : {"<div><div><script>x"sv, "<!-- a"sv, "<pre"sv, "<b"sv}) {
        SCOPED_TRACE(std::string(first));
        std::string ignored;
        // The result of this page does not matter, only what it might leave behind in f. It asks
        // for capitals so that a setting that stuck would show in the next page.
        f.FormatBytes(first, ignored, CleanOptions{.m_bUpper = true});
        // Each leftover would change this text: open blocks would add tabs, an open script or
        // comment would keep both blanks between a and b, and capitals would turn div into DIV.
        ExpectFormat(f, "<div>a  b</div>", std::string("<div>\n\ta b\n</div>\n"), false, true, {0});
    }
}

} // namespace
} // namespace bf::test
