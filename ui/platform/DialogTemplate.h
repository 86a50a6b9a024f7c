// SPDX-License-Identifier: MIT
// A window's controls made from its template: a table of controls in dialog units, in the order
// that is also the tab order.
#pragma once

#include "ui/platform/DialogUnits.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <span>
#include <string_view>

class QIcon;
class QLabel;
class QPushButton;

namespace bf::ui {

/// One control of a window's template. `Kind` is the window's own list of the kinds of control it
/// has; among them Static (a label) and Icon (a picture), the two that take no focus.
template <typename Kind>
struct TemplateControl
{
    int id; // 0: a label nothing refers to
    Kind kind;
    const char* text;
    int x, y, cx, cy;
};

/// The tool tip of a template's control: the control `id`, or with id 0 the label whose template
/// text is `text`. `tip` is its source text, to be translated in the window's context.
struct TemplateToolTip
{
    int id;
    const char* text;
    const char* tip;
};

/// The source text of the tool tip of the control `id` (a label with id 0 by its template text
/// `text`) among `tips`; empty for a control they do not name.
const char* FindToolTip(std::span<const TemplateToolTip> tips, int id, std::string_view text);

/// The object name of the template's control `id`: "ctl" followed by the id.
QString ControlName(int id);

/// The control `id` of `window`'s template, or null.
template <typename T>
T* FindControl(const QWidget& window, int id)
{
    return window.findChild<T*>(ControlName(id));
}

/// A place `width` by `height` that starts where `line` starts, centred on it from top to bottom.
QRect CentredOnLine(const QRect& line, int width, int height);

/// Where a control that shows a line of text goes at the template's `line`, so that its text is
/// never cut: as wide as the text needs (never narrower than the line), as high as its style
/// wants, centred on the line.
QRect FittedToText(const QWidget& control, const QRect& line);

/// The width `control` needs to show its whole text, and never less than `width`: a push
/// button's widest line within its frame, a check box's text beside its box; other controls
/// keep `width`.
int WidthToHoldText(const QWidget& control, int width);

/// A push button that does not become the window's default when it takes the focus.
QPushButton* MakeTemplateButton(const QString& text, QWidget* parent);

/// A label that shows `icon` `size` pixels square in its top left corner.
QLabel* MakeIconLabel(const QIcon& icon, int size, QWidget* parent);

/// Makes the controls of `controls` in `window`, in their order: each is what `make(control)`
/// returns, named ControlName(id) unless its id is 0, and given to `place(control, widget, rect)`,
/// where `rect` is its template place in pixels for the window's font, to set its geometry and
/// stacking. Every control but the labels and icons follows the one before it in the tab order.
template <typename Kind, std::size_t N, typename Make, typename Place>
void CreateTemplateControls(QWidget& window, const TemplateControl<Kind> (&controls)[N], Make make, Place place)
{
    const DialogUnits units(window.font());
    QWidget* previous = nullptr;
    for (const TemplateControl<Kind>& c : controls) {
        QWidget* w = make(c);
        if (c.id != 0)
            w->setObjectName(ControlName(c.id));
        place(c, *w, units.ToPixels(c.x, c.y, c.cx, c.cy));
        if (c.kind != Kind::Static && c.kind != Kind::Icon) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
}

} // namespace bf::ui
