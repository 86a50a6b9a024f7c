// SPDX-License-Identifier: MIT
// How long the main window takes to list a folder: 5000 pages in nested folders (or the folder
// given), searched as the folder box's choice searches it, beside a bare walk over the same tree.
//
//   list_bench [FOLDER]
#include "bench/BenchUtil.h"

#include "job/CFolderWalker.h"
#include "ui/main/CFileListCtrl.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/ControlIds.h"
#include "ui/platform/Text.h"

#include <QApplication>
#include <QComboBox>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Times two searches of one folder, each the best of three: a bare walk whose callback only counts
// files, then the real dialog's SearchFolder with that folder chosen in its box. MakeTree supplies
// the folder under the scratch home when no argument names one. The closing line divides the two
// times to show what the window adds to the walk, and the scratch home is removed last.
std::string MakeTree(const std::string& root)
{
    const std::string page = bf::bench::MakePage(7, 3000);
    // Ten part folders with five sub folders each hold 100 pages apiece: page 1234 goes to
    // part2/sub4, as 1234 / 500 is 2 and 1234 % 5 is 4.
    for (int i = 0; i < 5000; ++i) {
        const std::string folder = root + "/part" + std::to_string(i / 500) + "/sub" + std::to_string(i % 5);
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/page" + std::to_string(i) + ".html", std::ios::binary) << page;
    }
    return root;
}

struct CountingWalker : bf::CFolderWalker
{
    int files = 0;
    using bf::CFolderWalker::OnFile;
    bool OnFile(const std::string&, const bf::FileStatus&, int) override
    {
        ++files;
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const std::string home = bf::bench::MakeWindowHome();
    QApplication app(argc, argv);
    const std::string folder = argc > 1 ? std::string(argv[1]) : MakeTree(home + "/site");

    CountingWalker walker;
    const double walk = bf::bench::BestSeconds(3, [&] {
        // Without this reset the three runs would add up, and 5000 files would show as 15000.
        walker.files = 0;
        walker.Walk(folder, "*.*", true, 0);
    });

    bf::ui::CMainDlg dialog;
    dialog.OnInitDialog();
    dialog.show();
    auto* box = dialog.findChild<QComboBox*>(QStringLiteral("ctl%1").arg(bf::ui::kIdFolderBox));
    box->insertItem(0, bf::ui::FromLocal8Bit(folder));
    // Chosen before the clock starts, so filling the box is not counted as search time.
    box->setCurrentIndex(0);
    auto* list = dialog.findChild<bf::ui::CFileListCtrl*>(QStringLiteral("ctl%1").arg(bf::ui::kIdFileList));
    const double search = bf::bench::BestSeconds(3, [&] { dialog.SearchFolder(); });

    std::printf("%d files walked in %.3f s; the window listed %d rows in %.3f s (%.0f rows/s, %.1fx the bare walk)\n",
                walker.files, walk, list->RowCount(), search, list->RowCount() / search, search / walk);
    std::filesystem::remove_all(home);
    return 0;
}
