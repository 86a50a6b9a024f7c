// SPDX-License-Identifier: MIT
#include "engine/CHtmlFormatter.h"
#include "engine/CPageSource.h"
#include "engine/CResultSink.h"
#include "tests/engine/FormatCheck.h"
#include "tests/engine/ReferenceFormatter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace bf::test {
namespace {

// The render-safe mode's rules as a table of cases. The reference model states the rules and is
// checked here now; the engine does not read the option yet. Once it does, set this to true:
// every case then also runs through the engine, whole and in every piece size and scanner.
constexpr bool kEngineTakesRenderSafe = true;

struct Case
{
    const char* name;
    std::string_view in, want;
    bool upper = false;
    bool indent = true;
};

void ExpectRenderSafe(const CHtmlFormatter& f, const Case& c)
{
    CleanOptions options = CleanOptions::FromFlags(c.upper, c.indent);
    options.m_bRenderSafe = true;
    const std::string want(c.want);
    EXPECT_EQ(Mismatch(ReferenceFormat(c.in, f, options), want), "") << "reference model";
    if constexpr (kEngineTakesRenderSafe) {
        for (const std::size_t chunk : kAllChunks) {
            for (const ScanLanes lanes : {ScanLanes::Scalar, ScanLanes::Sse2, ScanLanes::Avx2}) {
                if (!LanesAvailable(lanes))
                    continue;
                std::string got;
                const bool ok = f.FormatBytes(c.in, got, options, chunk, lanes);
                EXPECT_EQ(Mismatch(ok ? std::optional(got) : std::nullopt, want), "")
                    << "engine, chunk " << chunk << ", scanner " << static_cast<int>(lanes);
            }
        }
    }
}

void RunCases(const CHtmlFormatter& f, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRenderSafe(f, c);
    }
}

// The lists of the documented examples (FormatCheck.h): blocks HTML, HEAD, BODY, TABLE, TR, DIV;
// a line break before TD and BR, after BR, /TD, TITLE and /TITLE.

TEST(RenderSafeTest, BlanksThatShowAreKept)
{
    RunCases(
        ExampleFormatter(),
        {
            {"blank after an inline tag", "A <b>bold</b> word, <a>link</a> after",
             "A <b>bold</b> word, <a>link</a> after"},
            {"blanks around a picture", "x <img> y", "x <img> y"},
            {"Japanese text keeps its space", "<b>太字</b> と", "<b>太字</b> と"},
            {"a run of blanks becomes one", "<b>x</b> \t  <i>y</i>", "<b>x</b> <i>y</i>"},
            {"a run with a line feed becomes a line break", "<b>x</b>  \n  \n <i>y</i>", "<b>x</b>\n<i>y</i>"},
            {"the line break is indented", "<div><b>x</b>\n   <i>y</i></div>",
             "<div>\n\t<b>x</b>\n\t<i>y</i>\n</div>\n"},
            {"text gaps as in the default", "<p>Hello   world\n\n\nnext line</p>", "<p>Hello world\nnext line</p>"},
            {"blanks before a line break go with it", "a  \n  b", "a\nb"},
            {"a hidden element does not part the blanks around it", "x <script>s</script> z", "x <script>s</script> z"},
            {"a comment does not either", "x <!-- c --> z", "x <!-- c --> z"},
            {"no break where the text touches an inline tag", "x<script>s</script>z", "x<script>s</script>z"},
        });
}

TEST(RenderSafeTest, WhiteSpaceBesideBlocksFollowsTheLists)
{
    RunCases(
        ExampleFormatter(),
        {
            {"blanks beside a block go", "<div>\n  <b>x</b>  \n</div>", "<div>\n\t<b>x</b>\n</div>\n"},
            {"line breaks around a block of the lists", "x<div>y</div>z", "x\n<div>\n\ty\n</div>\nz"},
            {"a line break is a block's edge", "a<br>b", "a\n<br>\nb"},
            {"a block of HTML outside the lists gets no break", "<div><p>a</p><p>b</p></div>",
             "<div>\n\t<p>a</p><p>b</p>\n</div>\n"},
            {"table between tags", "<table><tr><td>a</td><td>b</td></tr></table>",
             "<table>\n\t<tr>\n\t\t<td>a</td>\n\t\t<td>b</td>\n\t</tr>\n</table>\n"},
            {"text in a table outside a cell keeps its blanks", "<table><tr> x <td>y</td>",
             "<table>\n\t<tr> x <td>y</td>\n"},
            {"outside a table its parts' tags are dropped and keep the gaps", "x<tr><img>y</tr>", "x<tr><img>y</tr>\n"},
            {"the page's start shows no blank", "  \n <b>x</b>", "<b>x</b>"},
            {"an open formatting element keeps every gap as it was", "<div><a id=x/>a</div>\n<div>b</div><p>c</p>",
             "<div>\n\t<a id=x/>a</div>\n<div>b</div><p>c</p>"},
            {"and so does one closed by its parent", "<p><b>x</p>\n<div>y</div>", "<p><b>x</p>\n<div>y</div>"},
            {"a quotation's closing mark follows its blanks", "<p><q>x\n<div>y</div>", "<p><q>x\n<div>y</div>"},
            {"a style that lays out keeps every later gap",
             "<div style=\"display: inline-block\">a</div>\n<div>b</div>",
             "<div style=\"display: inline-block\">a</div>\n<div>b</div>"},
            {"a style that keeps white space keeps every later gap as it is",
             "<span style=white-space:pre>a  \t b</span>  <div>c</div>",
             "<span style=white-space:pre>a  \t b</span>  <div>c</div>"},
            {"closed, it frees them again", "<b>x</b><div>y</div>", "<b>x</b>\n<div>\n\ty\n</div>\n"},
            {"a style's name in capitals is a style", "<div STYLE=\"display: block\">a</div>\n<div>b</div>",
             "<div STYLE=\"display: block\">a</div>\n<div>b</div>"},
            {"and in mixed case, unquoted", "<div StYlE=display:block>a</div>\n<div>b</div>",
             "<div StYlE=display:block>a</div>\n<div>b</div>"},
            {"a longer name is no style", "<div styles=\"display: block\">a</div>\n<div>b</div>",
             "<div styles=\"display: block\">\n\ta\n</div>\n<div>\n\tb\n</div>\n"},
            {"nor a shorter one", "<div styl=\"display: block\">a</div>\n<div>b</div>",
             "<div styl=\"display: block\">\n\ta\n</div>\n<div>\n\tb\n</div>\n"},
            {"nor one that ends in it", "<div xstyle=display:block>a</div>\n<div>b</div>",
             "<div xstyle=display:block>\n\ta\n</div>\n<div>\n\tb\n</div>\n"},
            {"nor its end", "<b>x</b>  \n", "<b>x</b>"},
            {"a style's word far into a long value, in capitals",
             "<div style=\"color: red; margin: 0 auto; padding: 1px; FLOAT: left\">a</div>\n<div>b</div>",
             "<div style=\"color: red; margin: 0 auto; padding: 1px; FLOAT: left\">a</div>\n<div>b</div>"},
            {"a word across the value's first 32 bytes",
             "<div style=\"margin: 0; padding: 0; color:POSITION: x\">a</div>\n<div>b</div>",
             "<div style=\"margin: 0; padding: 0; color:POSITION: x\">a</div>\n<div>b</div>"},
            {"a word cut off by the value's end is none", "<div style=\"padding: 0; displa\">a</div>\n<div>b</div>",
             "<div style=\"padding: 0; displa\">\n\ta\n</div>\n<div>\n\tb\n</div>\n"},
        });
}

// What a tag's name tells is the same wherever it comes: in either case, opened or closed, and
// after a hundred other names.
TEST(RenderSafeTest, ANameTellsTheSameEverywhere)
{
    std::string manyIn, manyWant;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "x" + std::to_string(i);
        manyIn += "<" + name + ">a</" + name + "> ";
        manyWant += "<" + name + ">a</" + name + "> ";
    }
    manyIn += "<div>b</div> <B>c</B> <div>d</div>";
    manyWant.pop_back();
    manyWant += "\n<div>\n\tb\n</div>\n<b>c</b>\n<div>\n\td\n</div>\n";
    RunCases(ExampleFormatter(), {
                                     {"a block in any case, opened and closed", "x<DIV>a</div>y<Div>b</DIV>z",
                                      "x\n<div>\n\ta\n</div>\ny\n<div>\n\tb\n</div>\nz"},
                                     {"an inline element's end tag keeps the gap after it",
                                      "<b>x</b> <B>y</B> <b>z</b>", "<b>x</b> <b>y</b> <b>z</b>"},
                                     {"after many other names", manyIn, manyWant},
                                 });
}

// A tag of the lists that is no block of HTML gets line breaks only where blanks were.
TEST(RenderSafeTest, InlineTagsOfTheListsBreakOnlyWhereBlanksWere)
{
    CHtmlFormatter f;
    f.SetTagLists({"SPAN\r\n", "B\r\n", "/I\r\n"});
    RunCases(f, {
                    {"inline block tag without blanks", "x<span>y</span>z", "x<span>y</span>z"},
                    {"inline block tag with blanks", "x <span> y </span> z", "x <span> y </span> z"},
                    {"inline block tag with line feeds", "x\n<span>\ny\n</span>\nz", "x\n<span>\n\ty\n</span>\nz"},
                    {"break before, none where no blank was", "a<b>x</b>", "a<b>x</b>"},
                    {"break before where a blank was stays a blank", "a <b>x</b>", "a <b>x</b>"},
                    {"break after, none where no blank was", "<i>x</i>y", "<i>x</i>y"},
                    {"indentation only after a line feed", "<span>\n<span>x</span></span>",
                     "<span>\n\t<span>x</span></span>\n"},
                });
}

TEST(RenderSafeTest, AttributeValuesAreCopiedAsTheyAre)
{
    RunCases(
        ExampleFormatter(),
        {
            {"blanks in quoted values", "<input value=\"two  spaces\" title='a\tb'>x",
             "<input value=\"two  spaces\" title='a\tb'>x"},
            {"a > in a quoted value does not end the tag", "<div title=\"a>b\">c</div>",
             "<div title=\"a>b\">\n\tc\n</div>\n"},
            {"a line feed in a quoted value", "<a title=\"a\n  b\">x</a>", "<a title=\"a\n  b\">x</a>"},
            {"a quote mark of the other kind in a value", "<div title=\"it's  >\" data-x='say \"hi  \"'>a</div>",
             "<div title=\"it's  >\" data-x='say \"hi  \"'>\n\ta\n</div>\n"},
            {"blanks between attributes are squeezed", "<a  href=x \n\t title=y >z</a>", "<a href=x title=y >z</a>"},
            {"a quote inside an unquoted value starts nothing", "<a href=x\"y z\">t</a>", "<a href=x\"y z\">t</a>"},
            {"a quote inside a name starts nothing", "<a b\"c>t</a>", "<a b\"c>t</a>"},
            {"a value after the name's slash", "<a/b=\"x  y\" href=u v>t</a>", "<a/b=\"x  y\" href=u v>t</a>"},
            {"only the element's name is re-cased", "<A/B=\"x  y\">T</A>", "<A/B=\"x  y\">T</A>", true},
            {"values keep their case", "<DIV CLASS=A title=\"X\">x</DIV>", "<div CLASS=A title=\"X\">\n\tx\n</div>\n"},
        });
}

TEST(RenderSafeTest, TextAreasAndPreformattedTextAreCopied)
{
    RunCases(ExampleFormatter(),
             {
                 {"text area", "<textarea>  a\n\n  <b> b</textarea>", "<textarea>  a\n\n  <b> b</textarea>"},
                 {"its end tag by the browser's name", "<textarea>a</textarea-x>  b</TEXTAREA>c",
                  "<textarea>a</textarea-x>  b</textarea>c"},
                 {"a slash after its name", "<textarea/>x  y</textarea/>z", "<textarea/>x  y</textarea/>z"},
                 {"no indentation before the end of pre", "<div><pre>  y\n</pre></div>",
                  "<div>\n\t<pre>  y\n</pre>\n</div>\n"},
                 {"a pre in a pre", "<pre> a<pre> b</pre>  c </pre>  d", "<pre> a<pre> b</pre>  c </pre>\nd"},
                 {"pres in a pre, in any case", "<PRE>a<pre x=\"1\"><Pre>b</pre></PRE> <i>c</i></pre>  d",
                  "<pre>a<pre x=\"1\"><Pre>b</pre></PRE> <i>c</i></pre>\nd"},
                 {"a listing in a listing", "<listing><listing> x</listing> y</listing>  z",
                  "<listing><listing> x</listing> y</listing>\nz"},
                 {"an end tag of a longer name", "<pre>a</prefix>  b</pre>", "<pre>a</prefix>  b</pre>\n"},
                 {"pre entered by the browser's name", "<pre/> a  b</pre>", "<pre/> a  b</pre>\n"},
                 {"a title is text", "<title>  T  <b> </title>", "<title>  T  <b> </title>\n"},
                 {"a style sheet is text", "<style> a  >  b {}</style>", "<style> a  >  b {}</style>"},
                 {"plaintext runs to the end", "<plaintext>a </plaintext>  b", "<plaintext>a </plaintext>  b"},
                 {"a < and a blank inside do not end it", "<xmp>< /xmp>\n</xmp>", "<xmp>< /xmp>\n</xmp>\n"},
             });
}

TEST(RenderSafeTest, MarkupThatIsNoElementIsCopied)
{
    RunCases(ExampleFormatter(),
             {
                 {"doctype keeps its case", "<!DOCTYPE html>\n<p>x", "<!DOCTYPE html><p>x"},
                 {"a comment runs to -->", "<!-- a  > b -->\n<b>x</b>", "<!-- a  > b --><b>x</b>"},
                 {"a comment ended at once", "<!-->x  y", "<!-->x y"},
                 {"CDATA keeps its case and content", "<svg><text><![CDATA[x  >  y]]></text></svg>",
                  "<SVG><TEXT><![CDATA[x  >  y]]></TEXT></SVG>", true},
                 {"processing instruction", "<?xml version=\"1.0\"  ?><p>x", "<?xml version=\"1.0\"  ?><P>x", true},
                 {"a bogus end tag", "<b>x</ b  >y</b>", "<b>x</ b  >y</b>"},
                 {"a < that the browser shows", "a < b and c > d", "a < b and c > d"},
                 {"a < before a digit", "1 <2  and 3", "1 <2 and 3"},
             });
}

TEST(RenderSafeTest, LineEndsAsTheBrowserReadsThem)
{
    RunCases(ExampleFormatter(), {
                                     {"a lone CR is a line feed", "a\rb", "a\nb"},
                                     {"CR LF is one", "a\r\nb\r\n\r\nc", "a\r\nb\r\nc"},
                                     {"a lone CR in preformatted text", "<pre>a\rb</pre>", "<pre>a\nb</pre>\n"},
                                 });
}

TEST(RenderSafeTest, LayoutCapitalsAndIndentationAsInTheDefault)
{
    RunCases(
        ExampleFormatter(),
        {
            {"page", "<html><head><title>T</title></head><body>\n<table><tr><td>a</td></tr></table>\n</body></html>\n",
             "<html>\n\t<head>\n\t\t<title>T</title>\n\t</head>\n\t<body>\n\t\t<table>\n\t\t\t<tr>\n"
             "\t\t\t\t<td>a</td>\n\t\t\t</tr>\n\t\t</table>\n\t</body></html>\n"},
            {"capitals", "<div><b>x</b> y</div>", "<DIV>\n\t<B>x</B> y\n</DIV>\n", true},
            {"no indentation", "<div><b>x</b>\ny</div>", "<div>\n<b>x</b>\ny\n</div>\n", false, false},
            {"the head shows nothing", "<head>\n  <meta charset=utf-8>  <link rel=x>\n</head>",
             "<head>\n\t<meta charset=utf-8><link rel=x>\n</head>\n"},
            {"Shift_JIS katakana before a tag", "<meta charset=Shift_JIS>\xb1 <b>x</b>",
             "<META charset=Shift_JIS>\xb1 <B>x</B>", true},
            {"a two-byte character is never split", "<meta charset=EUC-JP>\xa4\xa2 <b>\xa4\xa4</b>",
             "<meta charset=EUC-JP>\xa4\xa2 <b>\xa4\xa4</b>"},
        });
}

// On a page of two-byte characters a trail byte may be any byte, a quote mark or a ">" too: such a
// character is taken whole, as the default rules take it, in values and in comments. Each case
// ends in a run of text, so that every tag in it stands well before the page's end.
TEST(RenderSafeTest, CharactersOfTwoBytesAreTakenWhole)
{
    const std::string sjis = "<meta charset=\"Shift_JIS\">", euc = "<meta charset=\"EUC-JP\">";
    const std::string tail = " and text that runs on to the end";
    const std::string value = sjis + "<a title=\"\x93\xfa\x96\x7b  \xb1\" href=\"x\">a</a>  b" + tail;
    const std::string quoteTrail = sjis + "<a title=\"\x81\"  b\" c>x</a>" + tail;
    const std::string eucValue = euc + "<img alt='\xa4\xa2  \xa4\xa4'>  x" + tail;
    const std::string style = sjis + "<i style=\"font-family: '\x82\x6c\x82\x72  \x83\x53'\">x</i>  y" + tail;
    const std::string comment = euc + "<!-- \xa4\xa2  > \xa4\xa4 -->\n<b>x</b>" + tail;
    const std::string angleTrail = sjis + "<!-- \x81> --\x81>  -->  x" + tail;
    const std::string doctype = "<!DOCTYPE html>\n" + sjis + "<p>x" + tail;
    const std::string declarationTrail = sjis + "<!x \x81>  y>  z" + tail;
    RunCases(ExampleFormatter(),
             {
                 {"a value of Shift_JIS characters", value,
                  sjis + "<a title=\"\x93\xfa\x96\x7b  \xb1\" href=\"x\">a</a> b" + tail},
                 {"a trail byte that is a quote mark", quoteTrail, quoteTrail},
                 {"a value of EUC-JP characters", eucValue, euc + "<img alt='\xa4\xa2  \xa4\xa4'> x" + tail},
                 {"a style of two-byte characters", style,
                  sjis + "<i style=\"font-family: '\x82\x6c\x82\x72  \x83\x53'\">x</i> y" + tail},
                 {"a comment of EUC-JP characters", comment, euc + "<!-- \xa4\xa2  > \xa4\xa4 --><b>x</b>" + tail},
                 {"a trail byte that is a >", angleTrail, sjis + "<!-- \x81> --\x81>  -->x" + tail},
                 {"a declaration", doctype, "<!DOCTYPE html>" + sjis + "<p>x" + tail},
                 {"a trail byte that is the > of a declaration", declarationTrail, declarationTrail},
             });
}

// The mode copies runs into a block's slack and hands the block over at once, and stores gaps,
// line ends, tabs and short names whole only where the block has room: in blocks of any size, down
// to a byte, the result is the same.
TEST(RenderSafeTest, TheResultIsTheSameInBlocksOfAnySize)
{
    // Text with single and double blanks, tags with quoted and unquoted values and a style,
    // indentation, a comment and a text area, in each kind of encoding.
    const std::string body = Repeat("<div class=\"note\" id=x>\n  <p>A <b>bold</b>  word, <a href='x.html'\n"
                                    "     title=\"two  spaces\">link</a> after.</p>\n  <span style=\"color: red\">"
                                    "\xe8\xa6\x8b\xe6\x9c\xac</span> <!-- c -->\n<textarea> kept </textarea> x</div>\n"
                                    "<p>Text that runs on for longer than a small block, then a blank <i>x</i></p>\n",
                                    40);
    const CHtmlFormatter f = ExampleFormatter();
    for (const std::string_view head :
         {"<meta charset=UTF-8>\n", "<meta charset=Shift_JIS>\n", "<meta charset=EUC-JP>\n"}) {
        const std::string page = std::string(head) + body;
        for (const bool indent : {false, true}) {
            CleanOptions options = CleanOptions::FromFlags(false, indent);
            options.m_bRenderSafe = true;
            const std::optional<std::string> want = ReferenceFormat(page, f, options);
            ASSERT_TRUE(want.has_value());
            for (const std::size_t blockBytes : {1, 2, 17, 64, 100, 4096}) {
                SCOPED_TRACE(std::string(head) + " block " + std::to_string(blockBytes));
                std::string got;
                CMemorySource source(page);
                CStringSink sink(got, blockBytes);
                ASSERT_TRUE(f.ReformatStream(source, static_cast<std::int64_t>(page.size()), sink, options));
                EXPECT_EQ(Mismatch(got, want), "");
            }
        }
    }
}

/// A sink whose block has the slack the pass may write into and no more, then guard bytes that
/// must stay as they are: a byte written past the slack shows, with or without a sanitizer.
class GuardedSink final : public CResultSink
{
public:
    GuardedSink(std::string& result, std::size_t blockBytes)
        : CResultSink(blockBytes), m_result(result), m_bytes(blockBytes + kSlackBytes + kGuardBytes, kGuard)
    {}

    char* First() override { return m_bytes.data(); }
    char* Next(char* block, std::size_t size) override
    {
        Take(block, size);
        return block;
    }
    bool Last(char* block, std::size_t size) override
    {
        Take(block, size);
        return true;
    }
    bool Failed() const override { return false; }
    int Error() const override { return 0; }

    /// Whether every guard byte is still as it was.
    bool GuardsHeld() const { return m_guardsHeld; }

private:
    static constexpr std::size_t kGuardBytes = 64;
    static constexpr char kGuard = '\xA5';

    void Take(const char* block, std::size_t size)
    {
        m_result.append(block, size);
        const std::string_view guards(m_bytes.data() + BlockBytes() + kSlackBytes, kGuardBytes);
        m_guardsHeld = m_guardsHeld && guards.find_first_not_of(kGuard) == std::string_view::npos;
    }

    std::string& m_result;
    std::string m_bytes;
    bool m_guardsHeld = true;
};

// The state machine's last run may end in the block's slack; what is written after it, by the
// mode's own rules or at the page's end, stays within the slack, wherever the block ends. So do
// the bytes the machine writes one by one, as a comment's line ends and its ">" that end nothing.
TEST(RenderSafeTest, NothingIsWrittenPastTheBlocksSlack)
{
    const CHtmlFormatter f = ExampleFormatter();
    CleanOptions options = CleanOptions::FromFlags(false, true);
    options.m_bRenderSafe = true;
    for (const std::size_t runBytes : {200, 268, 300, 400, 520}) {
        const std::string run(runBytes, 'x');
        // A run of text at the page's end, a quoted value in a tag that the page leaves open, and
        // comments of line ends and of ">" that do not end them (which the machine takes on a
        // page of UTF-8).
        const std::string kUtf8 = "<meta charset=utf-8>";
        for (const std::string& page : {"<p><p>" + run, "<p><p title=\"" + run + "\"", "<p><p>" + run + "\r",
                                        kUtf8 + "<p><!--" + std::string(runBytes, '\n') + "-->x",
                                        kUtf8 + "<p><!--" + std::string(runBytes, '>') + "-->x",
                                        kUtf8 + "<p><!--" + std::string(runBytes / 2, '\r') + "-->x"}) {
            const std::optional<std::string> want = ReferenceFormat(page, f, options);
            ASSERT_TRUE(want.has_value());
            for (const std::size_t blockBytes : {200, 256, 1000}) {
                SCOPED_TRACE(page.substr(0, 16) + "..., " + std::to_string(runBytes) + " bytes, block " +
                             std::to_string(blockBytes));
                std::string got;
                CMemorySource source(page);
                GuardedSink sink(got, blockBytes);
                ASSERT_TRUE(f.ReformatStream(source, static_cast<std::int64_t>(page.size()), sink, options));
                EXPECT_TRUE(sink.GuardsHeld());
                EXPECT_EQ(Mismatch(got, want), "");
            }
        }
    }
}

// The default rules stay as they are: the option is off unless set.
TEST(RenderSafeTest, TheDefaultModeIsUnchanged)
{
    const CHtmlFormatter f = ExampleFormatter();
    const std::string_view page = "A <b>bold</b> word, <a title=\"a  b\">link</a> after";
    EXPECT_EQ(ReferenceFormat(page, f, CleanOptions{}), "A <b>bold</b>word, <a title=\"a b\">link</a>after");
    EXPECT_EQ(ReferenceFormat(page, f, CleanOptions{}), ReferenceFormat(page, f, false, true));
}

} // namespace
} // namespace bf::test
