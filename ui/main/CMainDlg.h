// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CleanOptions.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QFontMetrics;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace bf {
struct AppSettings;
class CWorkThread;
struct PageState;
struct TagListTexts;
} // namespace bf

namespace bf::ui {

class CFileListCtrl;
class CFolderComboBox;
class CTagEdit;
class CWindowFrame;

/// The main window: the tag-list editors with the level slider, the options, the folder box,
/// the file list and the run and result buttons.
class CMainDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CMainDlg(QWidget* parent = nullptr);
    ~CMainDlg() override;

    /// Reads the history, the settings and the tag lists and arms the first folder search.
    /// Called once before the window is shown.
    void OnInitDialog();

    /// Chooses `folder` as the folder box would (it enters the history and is the folder
    /// listed), and lists it once the window opens. Called after OnInitDialog, before showing.
    void OpenOnFolder(const std::string& folder);

    /// Places the controls for an outer window size in pixels.
    void LayoutControls(int width, int height);

    /// Runs the bindings between members and controls: from the controls when `save`.
    void DoDataExchange(bool save);

    void SearchFolder();

    /// The outer size kept in the settings file.
    int SavedWidth() const { return m_nWidth; }
    int SavedHeight() const { return m_nHeight; }

    /// The list of files, whose rows the viewers show.
    CFileListCtrl* FileList() const { return m_pFileList; }
    /// The viewers run the scripts of the pages they render.
    bool ViewsPageScripts() const { return m_bViewScripts; }
    /// The options the run going on cleans with, as its worker holds them; none without a run.
    std::optional<CleanOptions> RunOptions() const;

    static constexpr int kMinOuterWidth = 740;
    static constexpr int kMinOuterHeight = 468;

signals:
    /// The About entry was chosen (context menu or F1).
    void aboutRequested();
    /// A row of the list, which exists, was double-clicked: the viewer of its page is to open.
    void viewerRequested(int row);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    /// Enter on a plain control must not end the window behind the closing sequence's back,
    /// and Escape is dropped everywhere: neither ends the dialog.
    void accept() override {}
    void reject() override {}

private slots:
    void OnFolderSelChange();
    void OnTagEditChange();
    void OnLevelReleasedCapture();
    void OnSelectAll();
    void OnDeselectAll();
    void OnFileListItemChanged();
    void OnCountTimer();
    void OnStartTimer();
    void OnOpenViewer(int row);
    void OnStartStop();

public:
    /// Ends a run: with `ask`, only after the user agreed. True when a run goes on because the
    /// user declined to stop it; false when there was none or it has been stopped.
    bool StopRun(bool ask);
    bool IsRunning() const { return m_pWorkThread != nullptr; }
    void ApplyAllResults();
    void ClearAllResults();

private:
    /// The text of the checked-file count.
    static QString CountText(int count);
    /// The width of the longest count text that `metrics` can give, for every count a list holds.
    static int WidestCountTextWidth(const QFontMetrics& metrics);
    void CreateControls();
    /// Runs `command` once no run goes on: a run is stopped first, if the user agrees; while it
    /// goes on, nothing is done.
    void OnceRunStopped(void (CMainDlg::*command)());
    void SetRunning(bool running);
    void OnRowCleaned(int run, int row, bool cleaned, std::int64_t resultSize, const PageState& readState);
    void ShowRunProgress();
    void LoadFolderHistory();
    void SaveFolderHistory(const std::string& folder);
    /// Puts `chosen` first in the history and in the folder box, as the folder to list. A copy:
    /// the history replaces the members a caller might pass.
    void TakeChosenFolder(std::string chosen);
    /// The settings as the members hold them.
    AppSettings Settings() const;
    void LoadSettings();
    void SaveSettings();
    void SaveWindowSize();
    void LoadTagLists(int level);
    void SaveTagLists();
    /// The three tag-list texts and the options as the members hold them.
    TagListTexts TagTexts() const;
    CleanOptions Options() const;
    bool ConfirmSaveTagLists();

    // Members bound to controls, in the order of the bindings.
    bool m_bUpper = false;
    bool m_bNoTab = false;
    bool m_bRenderSafe = false; ///< RENDERSAFE: the runs clean in the render-safe mode
    bool m_bSubFolder = true;
    std::string m_strBlockTags;
    std::string m_strFCrTags;
    std::string m_strBCrTags;
    std::string m_strFolderText;
    QString m_strCountText;
    QString m_strPrompt;

    QPushButton* m_pStart = nullptr;
    QCheckBox* m_pUpper = nullptr;
    QCheckBox* m_pRenderSafe = nullptr;
    QPushButton* m_pDeselectAll = nullptr;
    QPushButton* m_pSelectAll = nullptr;
    QCheckBox* m_pSubFolder = nullptr;
    QCheckBox* m_pNoTab = nullptr;
    CTagEdit* m_pBCrEdit = nullptr;
    CTagEdit* m_pBlockEdit = nullptr;
    CTagEdit* m_pFCrEdit = nullptr;
    CFolderComboBox* m_pFolderBox = nullptr;
    QLabel* m_pFolderLabel = nullptr;
    QLabel* m_pCountLabel = nullptr;
    QLabel* m_pPromptLabel = nullptr;
    CFileListCtrl* m_pFileList = nullptr;
    QPushButton* m_pApplyAll = nullptr;
    QPushButton* m_pClearAll = nullptr;
    QSlider* m_pLevel = nullptr;

    bool m_bTagsEdited = false;
    std::string m_strFolder;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<std::string> m_extraSettingsLines; ///< settings of other keys, kept for the next save
    int m_nTagLevel = 0;
    int m_nLevel = 0;
    bool m_bViewScripts = false; ///< the viewers run the scripts of the pages they render

    CWindowFrame* m_pFrame = nullptr; ///< the outer size through the window manager's frame
    QTimer* m_pStartTimer = nullptr;  ///< timer 1: the first search after the window opens
    QTimer* m_pCountTimer = nullptr;  ///< timer 2: the checked-file count after 100 ms of quiet
    bool m_bInitialised = false;

    std::unique_ptr<CWorkThread> m_pWorkThread; ///< the running job; null when idle
    int m_nRun = 0;                             ///< counts runs, so that a late report of an old one is dropped
    int m_nRunFiles = 0;                        ///< checked files of the current run
    int m_nRunFilesDone = 0;
    QString m_strTitleBeforeRun;
};

} // namespace bf::ui
