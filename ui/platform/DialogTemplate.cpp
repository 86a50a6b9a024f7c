// SPDX-License-Identifier: MIT
#include "ui/platform/DialogTemplate.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace bf::ui {

QString ControlName(int id)
{
    return QStringLiteral("ctl%1").arg(id);
}

QRect CentredOnLine(const QRect& line, int width, int height)
{
    return QRect(line.left(), line.center().y() - height / 2, width, height);
}

QRect FittedToText(const QWidget& control, const QRect& line)
{
    const QSize natural = control.sizeHint();
    return CentredOnLine(line, std::max(line.width(), natural.width()), natural.height());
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
