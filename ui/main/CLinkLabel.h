// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QLabel>

class QMouseEvent;

namespace bf::ui {

/// A static text that acts as a link: its own colour and font, the hand cursor if asked for, a
/// transparent background, and a signal for a click.
class CLinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CLinkLabel(QWidget* parent = nullptr);

    /// The colour the text is drawn in; black until set.
    void SetTextColor(const QColor& color);
    QColor TextColor() const { return m_crText; }

    /// Draws the text in CreateFontFromSpec(face, size, style). False, and the font unchanged,
    /// when no such font can be made.
    bool SetFontSpec(const QString& face, int size, const QString& style);

    /// The hand cursor over the label while on; the usual cursor while off.
    void SetLinkCursor(bool on);
    bool HasLinkCursor() const { return m_bHandCursor; }

signals:
    /// The left button was pressed and released on the label.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_bHandCursor = false;
    bool m_bPressed = false;
    QColor m_crText = Qt::black;
};

} // namespace bf::ui
