// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QObject>
#include <QSize>

class QTimer;
class QWidget;

namespace bf::ui {

/// The frame that the window manager puts around a top-level window, and the window's outer size
/// (frame included) through it. Where the frame is known as soon as the window exists it is taken
/// then; on X11 it is known only once the window manager has framed the shown window, so until
/// then the frame of the last window the program saw framed stands in for it, and when the real
/// one arrives the window is sized again so that its outer size is what was asked.
class CWindowFrame : public QObject
{
    Q_OBJECT

public:
    /// Watches `window`, which is never smaller than `minimumOuter` outside.
    CWindowFrame(QWidget* window, QSize minimumOuter);

    /// The frame's width on each side, as best known now.
    QMargins Margins() const;
    /// The window's outer size, as best known now.
    QSize Outer() const;
    /// Sizes the window so that it is `outer` outside, raised to the minimum; again once the
    /// window manager has framed the window, should the frame turn out otherwise.
    void ResizeOuter(QSize outer);
    /// True for a change of size that counts as the user's: once the window is framed, and not
    /// while this object itself sizes the window for its frame.
    bool IsUserResize() const { return m_bFramed && !m_bOwnResize; }
    /// True when the window's size as it changes now is one to keep for its next opening: the
    /// user's (IsUserResize) on a window that is shown and neither maximised nor minimised.
    /// Sizing the window for its frame, before or once it is framed, is no change by the user.
    bool IsSizeToKeep() const;

signals:
    /// The window's own frame has become known and the window has been sized for it.
    void framed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The frame the platform reports for the window now; none before the window exists.
    QMargins ReportedMargins() const;
    /// True once the platform reports a frame that the window manager has put in place.
    bool HasSettledFrame() const;
    void CheckFrame();
    void ApplyOuter();

    QWidget* m_pWindow;
    QSize m_minimumOuter;
    QSize m_askedOuter;
    bool m_bFramed = false;
    bool m_bOwnResize = false;
    int m_nChecksLeft = 0;
    QTimer* m_pPoll;
};

} // namespace bf::ui
