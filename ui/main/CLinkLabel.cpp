// SPDX-License-Identifier: MIT
#include "ui/main/CLinkLabel.h"

#include "ui/main/FontSpec.h"
#include "ui/main/HandCursor.h"

#include <QMouseEvent>
#include <QPalette>

namespace bf::ui {

// Makes a label act as a link: a left press sets m_bPressed, and a left release inside the label
// then emits clicked(). Colour and font are changed through the widget's own palette and font.
CLinkLabel::CLinkLabel(QWidget* parent) : QLabel(parent)
{
    setAutoFillBackground(false);
    // Markup in the text is shown as written, not rendered.
    setTextFormat(Qt::PlainText);
}

void CLinkLabel::SetTextColor(const QColor& color)
{
    m_crText = color;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    update();
}

bool CLinkLabel::SetFontSpec(const QString& face, int size, const QString& style)
{
    const std::optional<QFont> font = CreateFontFromSpec(face, size, style);
    if (!font)
        return false;
    setFont(*font);
    update();
    return true;
}

void CLinkLabel::SetLinkCursor(bool on)
{
    m_bHandCursor = on;
    if (on)
        setCursor(HandCursor());
    else
        unsetCursor();
}

void CLinkLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bPressed = true;
    QLabel::mousePressEvent(event);
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Must be worked out before m_bPressed is cleared below; a release outside the label gives no
    // click.
    const bool click = m_bPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_bPressed = false;
    QLabel::mouseReleaseEvent(event);
    // Comes last, so no member is touched after a connected slot has run.
    if (click)
        emit clicked();
}

} // namespace bf::ui
