// SPDX-License-Identifier: MIT
// Where the viewer's controls stand: the template in dialog units, and the rule that moves them
// with the window's size.
#include "ui/platform/CTagEdit.h"
#include "ui/platform/DialogUnits.h"
#include "ui/platform/LayoutRule.h"
#include "ui/viewer/CHtml_ie.h"
#include "ui/viewer/CViewDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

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

struct TemplateControl
{
    int id; // 0: a label nothing refers to
    Kind kind;
    const char* text;
    int x, y, cx, cy;
};

// In the template's order, which is also the tab and stacking order, the first on top.
const TemplateControl kTemplate[] = {
    {kIdViewClose, Kind::DefaultButton, "閉じる", 380, 7, 65, 14},
    {kIdViewApply, Kind::Button, "処理結果を\nHTMLに適用", 380, 28, 65, 26},
    {0, Kind::Static, "■HTMLファイル", 7, 7, 66, 8},
    {kIdViewResultLabel, Kind::Static, "■処理結果", 192, 7, 70, 8},
    {kIdViewSource, Kind::Edit, "", 7, 17, 185, 125},
    {kIdViewResult, Kind::Edit, "", 192, 17, 185, 126},
    {kIdViewIcon, Kind::Icon, "", 399, 90, 21, 20},
    {kIdViewToggle, Kind::Button, "ブラウザで見る", 380, 61, 65, 14},
    {kIdViewSourceBrowser, Kind::Browser, "", 7, 148, 185, 111},
    {kIdViewResultBrowser, Kind::Browser, "", 192, 148, 185, 111},
};

QWidget* MakeControl(const TemplateControl& c, QWidget* parent, PageScripts scripts)
{
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
    case Kind::DefaultButton:
    case Kind::Button: {
        auto* button = new QPushButton(text, parent);
        button->setAutoDefault(false);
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
    case Kind::Icon: {
        auto* icon = new QLabel(parent);
        icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
        icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return icon;
    }
    case Kind::Browser:
        return new CHtml_ie(parent, scripts);
    }
    return nullptr;
}

} // namespace

void CViewDlg::CreateControls()
{
    const DialogUnits units(font());
    QWidget* previous = nullptr;
    for (const TemplateControl& c : kTemplate) {
        QWidget* w = MakeControl(c, this, m_scripts);
        if (c.id != 0)
            w->setObjectName(QStringLiteral("ctl%1").arg(c.id));
        QRect r = units.ToPixels(c.x, c.y, c.cx, c.cy);
        if (c.kind == Kind::Static) {
            // A label never cut: as wide as its text needs, centred on the template's line.
            const QSize natural = w->sizeHint();
            r = QRect(r.left(), r.center().y() - natural.height() / 2, std::max(r.width(), natural.width()),
                      natural.height());
        }
        w->setGeometry(r);
        w->lower(); // each later control below the earlier ones
        if (c.kind != Kind::Static && c.kind != Kind::Icon) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }
    const auto ctl = [this](int id) { return QStringLiteral("ctl%1").arg(id); };
    m_editSource = findChild<CTagEdit*>(ctl(kIdViewSource));
    m_editResult = findChild<CTagEdit*>(ctl(kIdViewResult));
    m_staticResultLabel = findChild<QLabel*>(ctl(kIdViewResultLabel));
    m_btnClose = findChild<QPushButton*>(ctl(kIdViewClose));
    m_btnApply = findChild<QPushButton*>(ctl(kIdViewApply));
    m_btnToggle = findChild<QPushButton*>(ctl(kIdViewToggle));
    m_staticIcon = findChild<QLabel*>(ctl(kIdViewIcon));
    m_browserSource = findChild<CHtml_ie*>(ctl(kIdViewSourceBrowser));
    m_browserResult = findChild<CHtml_ie*>(ctl(kIdViewResultBrowser));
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
