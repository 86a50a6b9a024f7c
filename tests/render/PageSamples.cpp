// SPDX-License-Identifier: MIT
#include "tests/render/PageSamples.h"

#include <iconv.h>
#include <random>
#include <string_view>

namespace bf::test {
namespace {

// Pieces of a page's body. Blanks, line feeds and tabs stand where the default rules drop or
// squeeze them.
const std::vector<std::string_view> kPieces = {
    "<p>A <b>bold</b> word, <a href=\"x.html\">link</a> after</p>\n",
    "x <img alt=\"a  b\" src=\"none.png\"> y <span> s </span>z\n",
    "<form><input value=\"two  spaces\" title=\"a > b\"> <button> go </button></form>\n",
    "<textarea rows=\"3\">  keep\n\n  <b> this</textarea>\n",
    "<!-- a comment > with <b>tags</b>  and\n lines --> after <!---->x\n",
    "<script>if (a < b && c > d) x();</script> then <script>y()</script>\n",
    "<table border=\"1\">\n  <tr><td> a </td><td>b <i>c</i></td></tr>\n  <tr>\n    <th>h</th>\n  </tr>\n</table>\n",
    "<svg width=\"20\" height=\"20\"><text x=\"1\" y=\"9\">s  v</text><style><![CDATA[ .a > .b {} ]]></style></svg> "
    "q\n",
    "<pre>  pre\n   text <b>in</b>  it </pre>\n",
    "<div><b>太字</b> と <i>斜体</i>\n改行  の  後</div>\n",
    "<ul>\n  <li>one</li>\n  <li>two <em>x</em> </li>\n</ul>\n",
    "<div>text<span> s </span><br>next <br> line</div>\n",
    "<h1> Title  <small>small</small> </h1>\n<dl><dt> t </dt><dd>d  d</dd></dl>\n",
    "<p>a < b and c > d, 1 <2</p>\n",
    "<select name=\"s\"><option> a </option><option>b  c</option></select> tail\n",
    "<blockquote>\n\t<p>quoted  <q>inner</q>\n\t</p>\n</blockquote>\n",
    "<p>日本語の  <a href=\"#\">リンク</a>\t<code>code</code></p>\n",
    "<center>c</center><address> a </address><xmp> x  <b> </xmp>\n",
    "<label for=\"i\">Label</label> <input id=\"i\" type=\"checkbox\"> <kbd>k</kbd>\n",
    "<h2><a id=\"anchor\"/>Heading</h2>\n<div>after</div>\n  <p>para</p>\n",
    "<p>said <q>\n<div>block</div> after</q></p>\n",
    "<p>row<tr><img alt=\"i\">without a table</tr></p>\n",
};

// Each name is used three times: in the page's meta charset, as the converter's target and in the
// sample's name.
const char* const kEncodings[] = {"UTF-8", "SHIFT_JIS", "EUC-JP"};

/// `text` (UTF-8) in the encoding named, as the C library's converter gives it.
std::string Encoded(const std::string& text, const char* encoding)
{
    if (std::string_view(encoding) == "UTF-8")
        return text;
    iconv_t cd = iconv_open(encoding, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text;
    // The buffer does not grow during conversion, so it is sized beforehand at two bytes for each
    // input byte plus 16: 100 bytes of UTF-8 get 216. Japanese characters that take three bytes in
    // UTF-8 take two in Shift_JIS, so they shrink.
    std::string out(text.size() * 2 + 16, '\0');
    // iconv's signature wants a non-const pointer, but it moves the pointer along and leaves the
    // text itself unchanged.
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    // iconv counts toLeft down as it writes, so the difference is the number of bytes produced;
    // this cuts off the zero padding.
    out.resize(out.size() - toLeft);
    return out;
}

} // namespace

// The same seed gives the same pages on any platform, because mt19937's sequence is fixed by the
// standard and `%` is used instead of a library distribution. A larger count keeps the earlier
// pages and adds to them.
std::vector<SamplePage> GeneratedPages(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    std::vector<SamplePage> pages;
    for (int n = 0; n < count; ++n) {
        const char* encoding = kEncodings[n % 3];
        // Encodings repeat every three pages and line ends every four, so twelve pages cover all
        // six combinations: pages 3, 7 and 11 are the CR LF ones in UTF-8, Shift_JIS and EUC-JP.
        const bool crlf = n % 4 == 3;
        std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"" + std::string(encoding) +
                           "\">\n  <title> Page  " + std::to_string(n) + " </title>\n</head>\n<body>\n";
        // Gives 3 to 8 pieces, and the same piece may be drawn more than once.
        const int pieces = 3 + static_cast<int>(rng() % 6);
        for (int i = 0; i < pieces; ++i)
            page += kPieces[rng() % kPieces.size()];
        page += "</body></html>\n";
        // Done while the page is still UTF-8, and to line feeds inside text areas, comments and
        // scripts too. The pieces hold no CR of their own, so none is doubled.
        if (crlf) {
            std::string withCr;
            for (const char c : page) {
                if (c == '\n')
                    withCr += '\r';
                withCr += c;
            }
            page = std::move(withCr);
        }
        // Page 3, for example, is named "generated-3-UTF-8-crlf".
        pages.push_back(
            {"generated-" + std::to_string(n) + "-" + encoding + (crlf ? "-crlf" : ""), Encoded(page, encoding)});
    }
    return pages;
}

} // namespace bf::test
