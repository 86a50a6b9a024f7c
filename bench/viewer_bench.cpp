// SPDX-License-Identifier: MIT
// How long the viewer takes to appear with a large page (10 MB unless a page is given) and its
// result, and how the parts of that time divide: decoding the two files, filling the two text
// boxes, and the rest up to the first paint. Then how long a jump to the end of the text takes.
//
//   viewer_bench [PAGE]
#include "bench/BenchUtil.h"

#include "job/ResultFiles.h"
#include "support/Files.h"
#include "ui/viewer/CHtml_ie.h"
#include "ui/viewer/CViewDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWindow>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

double Seconds(QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

/// Runs the event loop until `w` is on screen and has painted.
void WaitUntilShown(QWidget* w)
{
    while (w->windowHandle() == nullptr || !w->windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    w->repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    const std::string home = bf::bench::MakeWindowHome();
    bf::ui::CHtml_ie::PrepareApplication();
    QApplication app(argc, argv);

    const std::string source = home + "/page.html";
    const std::string result = bf::ResultPathOf(source);
    if (argc > 1) {
        if (!bf::bench::CopyFile(argv[1], source)) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
    } else if (!bf::bench::WriteBigPage(source, 10u << 20)) {
        std::fprintf(stderr, "cannot write the page\n");
        return 1;
    }
    // The result is as large as the page: the viewer's work is the same.
    if (!bf::bench::CopyFile(source, result))
        return 1;
    const double mb = static_cast<double>(bf::bench::FileSize(source)) / (1 << 20);

    const double decode = bf::bench::BestSeconds(3, [&] {
        for (const std::string& path : {source, result})
            (void)bf::ui::PageTextOf(bf::ReadFileBytes(path).value_or(std::string()));
    });
    const QString text = bf::ui::PageTextOf(bf::ReadFileBytes(source).value_or(std::string()));
    const double fill = bf::bench::BestSeconds(3, [&] {
        QPlainTextEdit a, b;
        a.setLineWrapMode(QPlainTextEdit::NoWrap);
        b.setLineWrapMode(QPlainTextEdit::NoWrap);
        a.setPlainText(text);
        b.setPlainText(text);
    });

    double open = 1e300, jump = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto* viewer = new bf::ui::CViewDlg(nullptr, {}, source, result);
        viewer->show();
        WaitUntilShown(viewer);
        open = std::min(open, Seconds(timer));

        auto* box = viewer->findChild<QPlainTextEdit*>(QStringLiteral("ctl%1").arg(bf::ui::kIdViewSource));
        timer.restart();
        box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
        box->repaint();
        QApplication::processEvents();
        jump = std::min(jump, Seconds(timer));
        viewer->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::printf("page and result of %.1f MB each\n", mb);
    std::printf("viewer shown with both texts: %.3f s\n", open);
    std::printf("  decoding both files:        %.3f s\n", decode);
    std::printf("  filling both text boxes:    %.3f s\n", fill);
    std::printf("jump to the end and paint:    %.3f s\n", jump);
    std::filesystem::remove_all(home);
    return 0;
}
