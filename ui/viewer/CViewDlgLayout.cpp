// SPDX-License-Identifier: MIT
// Where the viewer's controls stand: the template in dialog units, and the rule that moves them
// with the window's size.
#include "ui/platform/CTagEdit.h"
#include "ui/platform/DialogTemplate.h"
#include "ui/platform/LayoutRule.h"
#include "ui/viewer/CHtml_ie.h"
#include "ui/viewer/CViewDlg.h"
#include "ui/viewer/ViewToolTips.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace bf::ui {

namespace {

enum class Kind
{
    DefaultButton,
    Button,
    Static,
    Edit,
    Icon,
    Browser
};

using Control = TemplateControl<Kind>;

// In the template's order, which is also the tab and stacking order, the first on top.
const Control kTemplate[] = {
    {kIdViewClose, Kind::DefaultButton, QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "閉じる"), 380, 7, 65, 14},
    {kIdViewApply, Kind::Button, QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "処理結果を\nHTMLに適用"), 380, 28, 65, 26},
    {0, Kind::Static, QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "■HTMLファイル"), 7, 7, 66, 8},
    {kIdViewResultLabel, Kind::Static, QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "■処理結果"), 192, 7, 70, 8},
    {kIdViewSource, Kind::Edit, "", 7, 17, 185, 125},
    {kIdViewResult, Kind::Edit, "", 192, 17, 185, 126},
    {kIdViewIcon, Kind::Icon, "", 399, 90, 21, 20},
    {kIdViewToggle, Kind::Button, QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "ブラウザで見る"), 380, 61, 65, 14},
    {kIdViewSourceBrowser, Kind::Browser, "", 7, 148, 185, 111},
    {kIdViewResultBrowser, Kind::Browser, "", 192, 148, 185, 111},
};

QWidget* MakeControl(const Control& c, QWidget* parent, PageScripts scripts)
{
    const QString text = CViewDlg::tr(c.text);
    switch (c.kind) {
    case Kind::DefaultButton:
    case Kind::Button: {
        QPushButton* button = MakeTemplateButton(text, parent);
        button->setDefault(c.kind == Kind::DefaultButton);
        return button;
    }
    case Kind::Static:
        return new QLabel(text, parent);
    case Kind::Edit: {
        auto* edit = new CTagEdit(parent);
        // Only the mouse may reach the text: nothing dropped on it changes what it shows.
        edit->setAcceptDrops(false);
        return edit;
    }
    case Kind::Icon:
        return MakeIconLabel(QApplication::windowIcon(), 32, parent);
    case Kind::Browser:
        return new CHtml_ie(parent, scripts);
    }
    return nullptr;
}

} // namespace

void CViewDlg::CreateControls()
{
    const auto make = [this](const Control& c) { return MakeControl(c, this, m_scripts); };
    const auto place = [](const Control& c, QWidget& w, const QRect& r) {
        w.setToolTip(CViewDlg::tr(ViewToolTip(c.id, c.text)));
        // A label never cut: as wide as its text needs, centred on the template's line.
        w.setGeometry(c.kind == Kind::Static ? FittedToText(w, r) : r);
        w.lower(); // each later control below the earlier ones
    };
    CreateTemplateControls(*this, kTemplate, make, place);
    m_editSource = FindControl<CTagEdit>(*this, kIdViewSource);
    m_editResult = FindControl<CTagEdit>(*this, kIdViewResult);
    m_staticResultLabel = FindControl<QLabel>(*this, kIdViewResultLabel);
    m_btnClose = FindControl<QPushButton>(*this, kIdViewClose);
    m_btnApply = FindControl<QPushButton>(*this, kIdViewApply);
    m_btnToggle = FindControl<QPushButton>(*this, kIdViewToggle);
    m_staticIcon = FindControl<QLabel>(*this, kIdViewIcon);
    m_browserSource = FindControl<CHtml_ie>(*this, kIdViewSourceBrowser);
    m_browserResult = FindControl<CHtml_ie>(*this, kIdViewResultBrowser);
}

void CViewDlg::LayoutControls(int W, int H)
{
    const int M = (W - 120) / 2;
    const int resultTop = m_editResult->geometry().top();
    ApplyLayoutRules({
        {.w = m_btnClose, .left = W - 104, .right = W - 18},
        {.w = m_btnApply, .left = W - 104, .right = W - 18},
        {.w = m_btnToggle, .left = W - 104, .right = W - 18},
        {.w = m_staticIcon, .left = W - 80, .right = W - 48},
        {.w = m_staticResultLabel, .left = M, .right = W - 112},
        {.w = m_editResult, .left = M, .right = W - 112, .bottom = H - 44},
        {.w = m_editSource, .right = M - 8, .bottom = H - 44},
        {.w = m_browserResult, .left = M, .top = resultTop, .right = W - 112, .bottom = H - 44},
        {.w = m_browserSource, .top = resultTop, .right = M - 8, .bottom = H - 44},
    });
}

} // namespace bf::ui
