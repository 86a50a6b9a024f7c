// SPDX-License-Identifier: MIT
#pragma once

#include "job/PageState.h"
#include "ui/viewer/CHtml_ie.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;

namespace bf::ui {

class CTagEdit;
class CWindowFrame;

/// The viewer's controls; each widget's objectName is "ctl" followed by its id.
enum ViewControlId : int
{
    kIdViewClose = 1,
    kIdViewSource = 1021,
    kIdViewResult = 1022,
    kIdViewIcon = 1023,
    kIdViewApply = 1024,
    kIdViewResultLabel = 1025,
    kIdViewToggle = 1026,
    kIdViewSourceBrowser = 1028,
    kIdViewResultBrowser = 1029,
};

/// The text of a page for a text box: decoded as the cleaning engine reads the page (Shift_JIS
/// when its charset says so, UTF-8 when it is UTF-8, else EUC-JP), a byte that does not decode
/// shown as U+FFFD, every CR removed. Empty for a file that cannot be read.
QString PageTextOf(std::string_view bytes);

/// The row that lists a viewer's page, as it stands when the viewer applies the result.
struct ViewedRow
{
    std::string sourcePath;
    std::string resultPath;
    std::optional<PageState> readState; ///< the page as the run that made the result read it
    std::function<void()> applied;      ///< the result has taken the page's place
};

/// What a viewer asks of the list it was opened from, and only when it applies the result: the
/// list may have changed since the viewer opened, or be gone. Either left empty, the viewer
/// stands alone: nothing runs, and no row is found.
struct ViewerLink
{
    /// A run is writing results now, so a result taken could be half written.
    std::function<bool()> isRunning;
    /// The row of the page at `sourcePath` when the list holds it with a known result.
    std::function<std::optional<ViewedRow>(const std::string& sourcePath)> findRow;
};

/// A modeless window showing one page and its result side by side, as text or rendered, which
/// can put the result in the page's place. It deletes itself when closed; any number can be open.
class CViewDlg : public QDialog
{
    Q_OBJECT

public:
    /// Builds and initialises the viewer of `sourcePath` and its result `resultPath`; `link`
    /// reaches the row of the list it was opened from, which is told when the result is applied;
    /// `scripts` says whether the rendered pages' scripts run. Show it after.
    CViewDlg(QWidget* parent, ViewerLink link, std::string sourcePath, std::string resultPath,
             PageScripts scripts = PageScripts::Off);
    ~CViewDlg() override;

    /// Places the controls for an outer window size in pixels.
    void LayoutControls(int W, int H);

    /// Runs the bindings between members and controls: from the controls when `save`.
    void DoDataExchange(bool save);

    bool IsBrowserView() const { return m_bBrowserView; }
    int SavedWidth() const { return m_nWidth; }
    int SavedHeight() const { return m_nHeight; }

    static constexpr int kMinOuterWidth = 665;
    static constexpr int kMinOuterHeight = 468;

public slots:
    void OnApply();
    void OnToggleView();
    /// Escape is dropped, and nothing but the close button and the window's close ends it.
    void accept() override {}
    void reject() override {}

protected:
    void resizeEvent(QResizeEvent* event) override;
    /// Closing asks nothing and saves nothing; the window goes and the viewer with it.
    void closeEvent(QCloseEvent* event) override;

private:
    void OnInitDialog();
    void CreateControls();
    void LoadTexts();
    void NavigateBrowsers();
    void LoadViewerSize();
    void SaveViewerSize();

    ViewerLink m_link;
    std::string m_strSourcePath;
    std::string m_strResultPath;
    PageScripts m_scripts = PageScripts::Off;
    CWindowFrame* m_pFrame = nullptr; ///< the outer size through the window manager's frame
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bBrowserView = false;
    bool m_bInitialised = false;

    CTagEdit* m_editSource = nullptr;
    CTagEdit* m_editResult = nullptr;
    QLabel* m_staticResultLabel = nullptr;
    QPushButton* m_btnClose = nullptr;
    QPushButton* m_btnApply = nullptr;
    QPushButton* m_btnToggle = nullptr;
    QLabel* m_staticIcon = nullptr;
    QString m_strSourceText;
    QString m_strResultText;
    CHtml_ie* m_browserSource = nullptr;
    CHtml_ie* m_browserResult = nullptr;
};

} // namespace bf::ui
