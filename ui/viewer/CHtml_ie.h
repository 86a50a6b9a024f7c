// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <string>

class QWebEngineView;

namespace bf::ui {

class CLocalPage;

/// Whether the scripts of a rendered page run. Off unless the user has turned them on.
enum class PageScripts
{
    Off,
    On,
};

/// An embedded browser that renders one local HTML file, confined to that file's folder: the
/// page's scripts run only when it is built with them on, and the page and its scripts reach no
/// host and no file outside the folder tree, navigate nowhere else and open no windows. A
/// geometry of 0 x 0 hides it; any other geometry shows it.
class CHtml_ie : public QWidget
{
    Q_OBJECT

public:
    explicit CHtml_ie(QWidget* parent = nullptr, PageScripts scripts = PageScripts::Off);
    ~CHtml_ie() override;

    CHtml_ie(const CHtml_ie&) = delete;
    CHtml_ie& operator=(const CHtml_ie&) = delete;

    /// Loads the file at this path (bytes in the system code page), whether or not it exists.
    void Navigate(const std::string& path);

    /// Call before the QApplication is constructed: the browser's process-wide requirements,
    /// among them the engine's switches that close what the confinement cannot see.
    static void PrepareApplication();

    /// The browser inside, for tests that look at what it shows.
    QWebEngineView* View() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateVisibility();

    CLocalPage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
};

} // namespace bf::ui
