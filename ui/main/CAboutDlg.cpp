// SPDX-License-Identifier: MIT
#include "ui/main/CAboutDlg.h"

#include "ui/main/CLinkLabel.h"
#include "ui/main/HomePage.h"
#include "ui/main/MainIcon.h"
#include "ui/platform/DialogFont.h"
#include "ui/platform/DialogTemplate.h"
#include "ui/platform/DialogUnits.h"

#include <QDesktopServices>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace bf::ui {

namespace {

const char kCaption[] = QT_TRANSLATE_NOOP("bf::ui::CAboutDlg", "バージョン情報 Brackenfold");
const char kVersionLine[] = QT_TRANSLATE_NOOP("bf::ui::CAboutDlg", "Brackenfold Version %1");
const char kMakerLine[] = QT_TRANSLATE_NOOP("bf::ui::CAboutDlg", "Copyright (C) 2026 The Brackenfold developers");
const char kLinkText[] = QT_TRANSLATE_NOOP("bf::ui::CAboutDlg", "Brackenfoldホームページ");
const char kLinkFace[] = "ＭＳ ゴシック";
const char kLinkStyle[] = "標準|下線";
constexpr int kLinkSize = 90; // tenths of a point

std::function<void(const QUrl&)>& UrlOpener()
{
    static std::function<void(const QUrl&)> opener;
    return opener;
}

// A centred text keeps its line's centre and grows both ways when its text needs more room.
QRect CentredTextRect(const QRect& r, const QWidget* w)
{
    const QSize natural = w->sizeHint();
    const int width = std::max(r.width(), natural.width());
    const int height = std::max(r.height(), natural.height());
    QRect grown(0, 0, width, height);
    grown.moveCenter(r.center());
    return grown;
}

QLabel* AddText(QWidget* parent, const QString& name, const QString& text, const QRect& r, QLabel* label = nullptr)
{
    if (label == nullptr)
        label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(CentredTextRect(r, label));
    return label;
}

// A centred text that must stay within the pixels `left` to `right` keeps its centre and wraps
// onto as many lines as it needs below its first when its one line does not fit in between.
void KeepBetween(QLabel* label, int left, int right)
{
    const QRect line = label->geometry();
    const int centre = line.center().x();
    const int half = std::min(centre - left, right - centre);
    if (line.left() >= centre - half && line.right() <= centre + half)
        return;
    label->setWordWrap(true);
    const int width = 2 * half + 1;
    label->setGeometry(centre - half, line.top(), width, label->heightForWidth(width));
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr(kCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(DialogFont({QStringLiteral("MS UI Gothic")}, 9));
    const DialogUnits units(font());

    // In the template's order, which is also the tab order.
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    const QRect iconRect = units.ToPixels(7, 5, 20, 20);
    icon->setPixmap(MainIcon().pixmap(iconRect.size()));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    icon->setGeometry(iconRect);

    AddText(this, QStringLiteral("aboutVersion"), tr(kVersionLine).arg(QStringLiteral(BRACKENFOLD_VERSION)),
            units.ToPixels(43, 9, 96, 8));
    QLabel* maker = AddText(this, QStringLiteral("aboutMaker"), tr(kMakerLine), units.ToPixels(41, 21, 100, 8));

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(ControlName(kIdAboutOk));
    ok->setDefault(true);
    ok->setGeometry(units.ToPixels(149, 7, 27, 16));
    ok->setToolTip(tr("このボックスを閉じます。"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The maker's line runs between the icon and OK, never into them.
    const int gap = units.X(2);
    KeepBetween(maker, iconRect.right() + 1 + gap, ok->geometry().left() - 1 - gap);

    m_pLink = new CLinkLabel(this);
    m_pLink->setText(tr(kLinkText));
    m_pLink->setToolTip(tr("Brackenfoldのホームページをブラウザで開き、このボックスを閉じます。"));
    OnInitDialog();
    AddText(this, ControlName(kIdHomePageLink), m_pLink->text(), units.ToPixels(55, 31, 72, 8), m_pLink);
    connect(m_pLink, &CLinkLabel::clicked, this, &CAboutDlg::OnClickLink);

    // The link stands below the maker's line, and the box grows to hold it with the template's
    // margin below.
    QRect link = m_pLink->geometry();
    link.moveTop(std::max(link.top(), maker->geometry().bottom() + 1));
    m_pLink->setGeometry(link);
    const int bottomMargin = units.Y(42 - (31 + 8));
    setFixedSize(units.X(183), std::max(units.Y(42), link.bottom() + 1 + bottomMargin));
}

void CAboutDlg::SetUrlOpener(std::function<void(const QUrl&)> opener)
{
    UrlOpener() = std::move(opener);
}

void CAboutDlg::OnInitDialog()
{
    m_pLink->SetTextColor(QColor(0, 0, 255));
    m_pLink->SetFontSpec(QString::fromUtf8(kLinkFace), kLinkSize, QString::fromUtf8(kLinkStyle));
    m_pLink->SetLinkCursor(true);
}

// Whether the page opened is not looked at: the box closes all the same.
void CAboutDlg::OnClickLink()
{
    const QUrl url = HomePageUrl();
    if (UrlOpener())
        UrlOpener()(url);
    else
        QDesktopServices::openUrl(url);
    accept();
}

} // namespace bf::ui
