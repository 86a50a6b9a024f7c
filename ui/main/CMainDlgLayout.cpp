// SPDX-License-Identifier: MIT
// Where the main window's controls stand: the template in dialog units, and the rule that
// moves some of them with the window's size.
#include "ui/main/CFileListCtrl.h"
#include "ui/main/CFolderComboBox.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/ControlIds.h"
#include "ui/main/MainToolTips.h"
#include "ui/platform/CTagEdit.h"
#include "ui/platform/DialogTemplate.h"
#include "ui/platform/LayoutRule.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace bf::ui {

namespace {

enum class Kind
{
    Button,
    Check,
    Combo,
    List,
    Edit,
    Static,
    Icon,
    Slider
};

using Control = TemplateControl<Kind>;

// In the template's order, which is also the tab order.
const Control kTemplate[] = {
    {kIdStart, Kind::Button, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "START"), 358, 7, 50, 21},
    {kIdFolderBox, Kind::Combo, "", 98, 261, 310, 12},
    {kIdSelectAll, Kind::Button, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "全て選択"), 277, 240, 34, 14},
    {kIdDeselectAll, Kind::Button, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "選択解除"), 374, 240, 34, 14},
    {kIdFileList, Kind::List, "", 140, 45, 268, 191},
    {kIdNoTab, Kind::Check, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "字下げしない"), 67, 52, 49, 10},
    {kIdUpper, Kind::Check, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "タグ大文字"), 365, 30, 43, 10},
    {kIdRenderSafe, Kind::Check, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "表示を変えない"), 303, 35, 58, 8},
    {kIdBlockTags, Kind::Edit, "", 7, 61, 127, 77},
    {kIdFCrTags, Kind::Edit, "", 7, 156, 60, 98},
    {kIdBCrTags, Kind::Edit, "", 74, 156, 60, 98},
    {0, Kind::Icon, "", 7, 7, 18, 21},
    {0, Kind::Static, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "■字下げブロック"), 7, 52, 60, 8},
    {0, Kind::Static, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "■前方改行タグ"), 7, 145, 60, 8},
    {0, Kind::Static, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "■ファイル一覧"), 140, 35, 41, 8},
    {kIdFolderLabel, Kind::Static, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "フォルダー"), 7, 263, 30, 8},
    {kIdPrompt, Kind::Static,
     QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "クリーニングするファイルを選択し、STARTボタンを押してください。"), 41, 16,
     316, 8},
    {0, Kind::Static, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "■後方改行タグ"), 74, 145, 60, 8},
    {kIdCountLabel, Kind::Static, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "(選択ファイル    )"), 187, 35, 67, 8},
    {kIdSubFolder, Kind::Check, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "サブフォルダも検索"), 140, 244, 66, 10},
    {kIdApplyAll, Kind::Button, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "全ての結果を適用"), 210, 240, 34, 14},
    {kIdClearAll, Kind::Button, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "全ての結果を消去"), 242, 240, 34, 14},
    {kIdLevel, Kind::Slider, "", 41, 31, 55, 18},
    {0, Kind::Static, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "サイズ優先"), 99, 35, 35, 8},
    {0, Kind::Static, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "見易さ優先"), 7, 35, 33, 8},
};

QWidget* MakeControl(const Control& c, QWidget* parent)
{
    const QString text = CMainDlg::tr(c.text);
    switch (c.kind) {
    case Kind::Button:
        // Enter presses the focused button only; no button is the dialog's default.
        return MakeTemplateButton(text, parent);
    case Kind::Check:
        return new QCheckBox(text, parent);
    case Kind::Combo:
        return new CFolderComboBox(parent);
    case Kind::List:
        return new CFileListCtrl(parent);
    case Kind::Edit: {
        auto* edit = new CTagEdit(parent);
        // A vertical bar always, whether the list fits or not; a long line scrolls sideways as the
        // caret moves along it, without a bar of its own.
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return edit;
    }
    case Kind::Static: {
        auto* label = new QLabel(text, parent);
        if (c.id == kIdPrompt) {
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return label;
    }
    case Kind::Icon:
        return MakeIconLabel(parent->windowIcon(), 24, parent);
    case Kind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(1);
        slider->setPageStep(1);
        return slider;
    }
    }
    return nullptr;
}

} // namespace

void CMainDlg::CreateControls()
{
    const auto make = [this](const Control& c) { return MakeControl(c, this); };
    const auto place = [](const Control& c, QWidget& w, QRect r) {
        w.setToolTip(CMainDlg::tr(MainToolTip(c.id, c.text)));
        const bool text = c.kind == Kind::Static || c.kind == Kind::Check;
        if (c.id == kIdPrompt) {
            // Two lines around the template's one, for the texts too long for one. As the label
            // lays them out: it rounds each line up, which can come to more than twice the
            // font's height.
            const int lines =
                w.fontMetrics()
                    .boundingRect(QRect(0, 0, 1 << 16, 1 << 16), Qt::TextWordWrap, QStringLiteral("国\n国"))
                    .height();
            r = CentredOnLine(r, r.width(), lines);
        } else if (c.kind == Kind::Combo) {
            // As high as the style wants, centred on the template's line.
            r = CentredOnLine(r, r.width(), w.sizeHint().height());
        } else if (text) {
            r = FittedToText(w, r);
            if (c.id == kIdCountLabel)
                r.setWidth(std::max(r.width(), WidestCountTextWidth(w.fontMetrics()))); // its text changes
        }
        w.setGeometry(r);
        if (text)
            w.raise(); // above the editor its descenders may reach into
    };
    CreateTemplateControls(*this, kTemplate, make, place);
    // Where a label grew into its neighbour on the line, the neighbour starts after it, in
    // reading order so that a moved label can push the next one in turn.
    const auto label = [this](const char* text) -> QWidget* {
        for (QLabel* l : findChildren<QLabel*>()) {
            if (l->text() == CMainDlg::tr(text))
                return l;
        }
        return nullptr;
    };
    const struct
    {
        QWidget* first;
        QWidget* next;
        bool keepRight; // shrink from the left instead of moving
    } lines[] = {
        {label("見易さ優先"), findChild<QSlider*>(), true},
        {label("■字下げブロック"), FindControl<QCheckBox>(*this, kIdNoTab), false},
        {label("サイズ優先"), label("■ファイル一覧"), false},
        {label("■ファイル一覧"), FindControl<QLabel>(*this, kIdCountLabel), false},
    };
    for (const auto& line : lines) {
        QRect g = line.next->geometry();
        const int left = line.first->geometry().right() + 6;
        if (left <= g.left())
            continue;
        if (line.keepRight)
            g.setLeft(left);
        else
            g.moveLeft(left);
        line.next->setGeometry(g);
    }
    m_pStart = FindControl<QPushButton>(*this, kIdStart);
    m_pUpper = FindControl<QCheckBox>(*this, kIdUpper);
    m_pRenderSafe = FindControl<QCheckBox>(*this, kIdRenderSafe);
    m_pDeselectAll = FindControl<QPushButton>(*this, kIdDeselectAll);
    m_pSelectAll = FindControl<QPushButton>(*this, kIdSelectAll);
    m_pSubFolder = FindControl<QCheckBox>(*this, kIdSubFolder);
    m_pNoTab = FindControl<QCheckBox>(*this, kIdNoTab);
    m_pBlockEdit = FindControl<CTagEdit>(*this, kIdBlockTags);
    m_pFCrEdit = FindControl<CTagEdit>(*this, kIdFCrTags);
    m_pBCrEdit = FindControl<CTagEdit>(*this, kIdBCrTags);
    m_pFolderBox = FindControl<CFolderComboBox>(*this, kIdFolderBox);
    m_pFolderLabel = FindControl<QLabel>(*this, kIdFolderLabel);
    m_pCountLabel = FindControl<QLabel>(*this, kIdCountLabel);
    m_pPromptLabel = FindControl<QLabel>(*this, kIdPrompt);
    m_pFileList = FindControl<CFileListCtrl>(*this, kIdFileList);
    m_pApplyAll = FindControl<QPushButton>(*this, kIdApplyAll);
    m_pClearAll = FindControl<QPushButton>(*this, kIdClearAll);
    m_pLevel = FindControl<QSlider>(*this, kIdLevel);
}

void CMainDlg::LayoutControls(int W, int H)
{
    // The controls the rule gives a width keep their right edges; one whose text needs more
    // (in a translation) grows to the left, and in the row of buttons each one left of it starts
    // further left in turn.
    const int startWidth = WidthToHoldText(*m_pStart, 88);
    const int upperWidth = WidthToHoldText(*m_pUpper, 81);
    // The mode's box stands on the line of the list's title, left of the capitals box, and moves
    // with it.
    const int renderSafeWidth = WidthToHoldText(*m_pRenderSafe, 0);
    int rowLeft = W - 16;
    const auto nextLeftInRow = [&rowLeft](int width) { return rowLeft -= 4 + width; };
    const int deselectAllWidth = WidthToHoldText(*m_pDeselectAll, 70);
    const int deselectAllLeft = nextLeftInRow(deselectAllWidth);
    const int selectAllWidth = WidthToHoldText(*m_pSelectAll, 70);
    const int selectAllLeft = nextLeftInRow(selectAllWidth);
    const int clearAllWidth = WidthToHoldText(*m_pClearAll, 100);
    const int clearAllLeft = nextLeftInRow(clearAllWidth);
    const int applyAllWidth = WidthToHoldText(*m_pApplyAll, 100);
    const int applyAllLeft = nextLeftInRow(applyAllWidth);
    ApplyLayoutRules({
        {.w = m_pStart, .left = W - 20 - startWidth, .width = startWidth},
        {.w = m_pUpper, .left = W - 20 - upperWidth, .width = upperWidth},
        {.w = m_pRenderSafe, .left = W - 20 - upperWidth - 10 - renderSafeWidth, .width = renderSafeWidth},
        {.w = m_pFolderLabel, .top = H - 73, .height = 12},
        {.w = m_pFolderBox, .top = H - 76, .height = 20, .right = W - 20},
        {.w = m_pFCrEdit, .bottom = H - 86},
        {.w = m_pBCrEdit, .bottom = H - 86},
        {.w = m_pSubFolder, .top = H - 104, .height = 20},
        {.w = m_pApplyAll, .left = applyAllLeft, .top = H - 104, .width = applyAllWidth, .height = 20},
        {.w = m_pClearAll, .left = clearAllLeft, .top = H - 104, .width = clearAllWidth, .height = 20},
        {.w = m_pSelectAll, .left = selectAllLeft, .top = H - 104, .width = selectAllWidth, .height = 20},
        {.w = m_pDeselectAll, .left = deselectAllLeft, .top = H - 104, .width = deselectAllWidth, .height = 20},
        {.w = m_pFileList, .right = W - 20, .bottom = H - 108},
        // The prompt runs up to START and the capitals box and wraps onto a second line where it
        // must.
        {.w = m_pPromptLabel, .right = W - 28 - std::max(startWidth, upperWidth)},
    });
}

} // namespace bf::ui
