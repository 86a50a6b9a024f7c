// SPDX-License-Identifier: MIT
#include "ui/main/CFolderComboBox.h"

#include "ui/platform/CInputLock.h"

#include <QWheelEvent>

namespace bf::ui {

CFolderComboBox::CFolderComboBox(QWidget* parent)
    : QComboBox(parent), m_pLock(new CInputLock(this, CInputLock::KeysAndMouseButtons))
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMaxVisibleItems(20);
}

void CFolderComboBox::Lock()
{
    m_pLock->Lock();
}

void CFolderComboBox::Unlock()
{
    m_pLock->Unlock();
}

bool CFolderComboBox::IsLocked() const
{
    return m_pLock->IsLocked();
}

void CFolderComboBox::wheelEvent(QWheelEvent* event)
{
    // The wheel would change the choice, and with it start a search.
    event->ignore();
}

} // namespace bf::ui
