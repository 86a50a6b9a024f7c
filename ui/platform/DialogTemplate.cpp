// SPDX-License-Identifier: MIT
#include "ui/platform/DialogTemplate.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace bf::ui {

// Names template controls, looks up their tool tips, fits them to their text and makes the button
// and icon widgets. CreateTemplateControls stores the name built here and FindControl searches by
// it, so both depend on the same format. The fitting functions read a control's current text, font
// and style, so those must be set first.
QString ControlName(int id)
{
    return QStringLiteral("ctl%1").arg(id);
}

const char* FindToolTip(std::span<const TemplateToolTip> tips, int id, std::string_view text)
{
    for (const TemplateToolTip& t : tips) {
        // Labels share id 0, so only their text tells them apart; any other id matches whatever
        // the text, and the first match wins.
        if (t.id == id && (id != 0 || text == t.text))
            return t.tip;
    }
    return "";
}

QRect CentredOnLine(const QRect& line, int width, int height)
{
    // A line at top 10, 20 high, has its centre at 19, so a height of 14 starts at 12; a height
    // above the line's starts above it.
    return QRect(line.left(), line.center().y() - height / 2, width, height);
}

QRect FittedToText(const QWidget& control, const QRect& line)
{
    const QSize natural = control.sizeHint();
    return CentredOnLine(line, std::max(line.width(), natural.width()), natural.height());
}

int WidthToHoldText(const QWidget& control, int width)
{
    // The style draws the text within the control's contents, whatever its width.
    const auto* button = qobject_cast<const QAbstractButton*>(&control);
    if (button == nullptr)
        return width;
    QStyleOptionButton option;
    option.initFrom(button);
    // The rectangle takes the proposed width, not the button's present one, so that the frame is
    // measured at that width.
    option.rect = QRect(0, 0, width, button->height());
    option.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button) != nullptr)
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QPushButton*>(button) == nullptr)
        return width;
    const int contentsWidth = button->style()->subElementRect(contents, &option, button).width();
    int widest = 0;
    for (const QString& line : button->text().split(QLatin1Char('\n')))
        widest = std::max(widest, button->fontMetrics().horizontalAdvance(line));
    return std::max(width, widest + (width - contentsWidth));
}

QPushButton* MakeTemplateButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

QLabel* MakeIconLabel(const QIcon& icon, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(icon.pixmap(size, size));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace bf::ui
