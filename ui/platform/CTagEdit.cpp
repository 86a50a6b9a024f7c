// SPDX-License-Identifier: MIT
#include "ui/platform/CTagEdit.h"

#include "ui/platform/CInputLock.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace bf::ui {

namespace {

/// Small Latin letters as capitals; every other character unchanged.
QString LatinCapitals(QString text)
{
    for (QChar& c : text) {
        // Only a to z is changed, one character for one; a letter such as é stays, where toUpper
        // would change it.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return text;
}

} // namespace

CTagEdit::CTagEdit(QWidget* parent) : QPlainTextEdit(parent), m_pLock(new CInputLock(this, CInputLock::KeysOnly))
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    // textChanged is emitted for setPlainText as well as for typing; m_bLoading tells the two
    // apart.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_bLoading)
            emit userEdited();
    });
}

void CTagEdit::Lock()
{
    m_pLock->Lock();
}

void CTagEdit::Unlock()
{
    m_pLock->Unlock();
}

bool CTagEdit::IsLocked() const
{
    return m_pLock->IsLocked();
}

void CTagEdit::SetTextQuietly(const QString& text)
{
    // setPlainText emits textChanged before it returns, so the flag has to be up only around this
    // call.
    m_bLoading = true;
    setPlainText(text);
    m_bLoading = false;
}

void CTagEdit::SetTextMargins(int left, int right)
{
    // The document's own margin would lie on all four sides; outside the text area the margins
    // belong to the box, painted in the text's background.
    document()->setDocumentMargin(0);
    setViewportMargins(left, 0, right, 0);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void CTagEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Keys with Ctrl, Alt or Meta go on unchanged, so that shortcuts work. Shift is not excluded:
    // with Caps Lock on it can give "a", which still becomes "A".
    if (!text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QString capitals = LatinCapitals(text);
        if (capitals != text) {
            // The text of a key event cannot be changed, so a copy with the same key and modifiers
            // carries the capitals to the base class.
            QKeyEvent upper(event->type(), event->key(), event->modifiers(), capitals, event->isAutoRepeat(),
                            static_cast<ushort>(event->count()));
            QPlainTextEdit::keyPressEvent(&upper);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CTagEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString capitals = LatinCapitals(event->commitString());
    // Also taken while a composition is still under way, when the commit string is empty.
    if (capitals == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // Keeps the preedit text, attributes and replacement range, so the capitals replace the same
    // text as the original would.
    QInputMethodEvent upper(event->preeditString(), event->attributes());
    upper.setCommitString(capitals, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&upper);
}

} // namespace bf::ui
