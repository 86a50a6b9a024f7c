// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

namespace bf::ui {

class CLinkLabel;

/// The About box's controls with ids; each widget's objectName is "ctl" followed by its id.
/// The unnamed ones are "aboutIcon", "aboutVersion" and "aboutMaker".
enum AboutControlId : int
{
    kIdAboutOk = 1,
    kIdHomePageLink = 1027,
};

/// The About box: the program's icon, name and version, a line naming the maker, and a link
/// that opens the home page (see HomePageUrl) and closes the box.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    CLinkLabel* Link() const { return m_pLink; }

    /// Tests hand in what receives the address instead of the desktop's URL opener; an empty
    /// function restores the opener.
    static void SetUrlOpener(std::function<void(const QUrl&)> opener);

private:
    void OnInitDialog();
    void OnClickLink();

    CLinkLabel* m_pLink = nullptr;
};

} // namespace bf::ui
