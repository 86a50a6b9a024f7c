// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CHtmlFormatter.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

namespace bf::test {

/// What a browser makes of a page: the text it renders and its tree of elements.
struct Rendering
{
    bool loaded = false;
    QString text;   ///< document.body.innerText: the rendered text, white space as CSS shows it
    QString tree;   ///< one line an element: its depth, name, attributes and values in order
    QString header; ///< the title, the rendering mode and the character set the page was read in

    bool operator==(const Rendering&) const = default;
};

/// One page to render: its bytes, and the address its relative links resolve against.
struct PageToRender
{
    QByteArray bytes;
    QUrl base;
};

/// Renders pages in Qt WebEngine, several at a time, with the page's scripts off and no way out
/// to the network: only the page's own bytes and files below `fileRoot` (none when empty) are
/// loaded. Pages above 1.5 MB, more than the browser takes inline, are not rendered. Call
/// PrepareBrowser before the QApplication is made.
class CRenderChecker
{
public:
    explicit CRenderChecker(const QString& fileRoot = QString(), int pagesAtOnce = 4);
    ~CRenderChecker();
    CRenderChecker(const CRenderChecker&) = delete;
    CRenderChecker& operator=(const CRenderChecker&) = delete;

    /// The renderings of `pages`, in their order; runs the event loop until all are done.
    std::vector<Rendering> RenderAll(const std::vector<PageToRender>& pages);

    /// The browser engine's process-wide set-up: the viewer's own.
    static void PrepareBrowser();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// An engine set up with the shipped tag lists of `level`.
CHtmlFormatter ShippedLists(int level);

/// Where two renderings first differ, in a line; empty when they are the same.
QString RenderingDifference(const Rendering& a, const Rendering& b);

/// How many pages each mode changes, as a browser shows them.
struct ModeFigures
{
    int pages = 0;                    ///< pages rendered, source and both results
    int notRendered = 0;              ///< pages left out: too large, or not rendered
    int defaultChanged = 0;           ///< pages whose rendering the default mode changes
    int safeChanged = 0;              ///< pages whose rendering the render-safe mode changes
    std::vector<QString> safeChanges; ///< which, and where first
    std::vector<QString> leftOut;     ///< which were not rendered, and which of the three

    ModeFigures& operator+=(const ModeFigures& other);
};

/// Renders each page and the engine's results in the default mode and in the render-safe mode,
/// and compares them. `names` name
/// the pages in the changes reported.
ModeFigures CheckModes(CRenderChecker& checker, const std::vector<PageToRender>& pages,
                       const std::vector<QString>& names, const CHtmlFormatter& lists);

} // namespace bf::test
