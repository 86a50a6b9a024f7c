// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>

namespace bf::ui {

class CInputLock;

/// A tag-list editor: Enter inserts a line, typed letters become capitals, and while locked
/// the keyboard is ignored (the mouse still selects, scrolls and opens the context menu).
class CTagEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CTagEdit(QWidget* parent = nullptr);

    void Lock();
    void Unlock();
    bool IsLocked() const;

    /// Replaces the text without counting as an edit (no userEdited signal).
    void SetTextQuietly(const QString& text);

    /// Keeps the text `left` and `right` pixels off the box's sides, none above and below; the
    /// margins are blank, and scrolling brings the caret no nearer to the sides than them.
    void SetTextMargins(int left, int right);

signals:
    /// The user changed the text.
    void userEdited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    CInputLock* m_pLock;
    bool m_bLoading = false;
};

} // namespace bf::ui
