// SPDX-License-Identifier: MIT
#include "ui/platform/CWindowFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace bf::ui {

namespace {

// How often, and how long after the window is shown, to look for a frame that the window
// manager gives without telling: a window still unframed by then has no frame.
constexpr int kPollMilliseconds = 20;
constexpr int kPollCount = 100;

// The frame of the last window seen framed, which every window is taken to have until its own
// is known; none at first.
QMargins& Assumed()
{
    static QMargins margins;
    return margins;
}

QSize Extra(const QMargins& m)
{
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

} // namespace

CWindowFrame::CWindowFrame(QWidget* window, QSize minimumOuter)
    : QObject(window), m_pWindow(window), m_minimumOuter(minimumOuter), m_pPoll(new QTimer(this))
{
    m_pPoll->setInterval(kPollMilliseconds);
    connect(m_pPoll, &QTimer::timeout, this, &CWindowFrame::CheckFrame);
    m_pWindow->installEventFilter(this);
    ApplyOuter();
}

QMargins CWindowFrame::ReportedMargins() const
{
    const QWindow* handle = m_pWindow->windowHandle();
    return handle != nullptr && handle->handle() != nullptr ? handle->frameMargins() : QMargins();
}

bool CWindowFrame::HasSettledFrame() const
{
    // On X11, between taking the window into its frame and saying how wide the frame is, the
    // window manager leaves the platform to guess from a frame not yet in place, which can give
    // any size, negative ones among them. By the time the window is on the screen the window
    // manager has said.
    const QWindow* handle = m_pWindow->windowHandle();
    if (handle == nullptr || !handle->isExposed())
        return false;
    const QMargins m = ReportedMargins();
    return !m.isNull() && m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0;
}

QMargins CWindowFrame::Margins() const
{
    if (m_bFramed || HasSettledFrame())
        return ReportedMargins();
    return Assumed();
}

QSize CWindowFrame::Outer() const
{
    return m_pWindow->size() + Extra(Margins());
}

bool CWindowFrame::IsSizeToKeep() const
{
    return m_pWindow->isVisible() && !m_pWindow->isMaximized() && !m_pWindow->isMinimized() && IsUserResize();
}

void CWindowFrame::ResizeOuter(QSize outer)
{
    m_askedOuter = outer;
    ApplyOuter();
}

void CWindowFrame::ApplyOuter()
{
    const QSize extra = Extra(Margins());
    m_bOwnResize = true;
    m_pWindow->setMinimumSize(m_minimumOuter - extra);
    if (m_askedOuter.isValid() && !(m_pWindow->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        m_pWindow->resize(m_askedOuter.expandedTo(m_minimumOuter) - extra);
    m_bOwnResize = false;
}

bool CWindowFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_bFramed) {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == m_pWindow) {
                // The window manager tells of its frame around the first exposure; the handle
                // exists now.
                if (QWindow* handle = m_pWindow->windowHandle())
                    handle->installEventFilter(this);
                m_nChecksLeft = kPollCount;
                m_pPoll->start();
            }
            CheckFrame();
            break;
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize:
            if (m_pPoll->isActive())
                CheckFrame();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CWindowFrame::CheckFrame()
{
    if (m_bFramed)
        return;
    if (!HasSettledFrame() && --m_nChecksLeft > 0)
        return;
    m_pPoll->stop();
    m_bFramed = true;
    Assumed() = ReportedMargins();
    ApplyOuter();
    emit framed();
}

} // namespace bf::ui
