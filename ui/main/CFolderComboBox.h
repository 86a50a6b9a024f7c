// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>

namespace bf::ui {

class CInputLock;

/// The folder box: a drop-down list of recent folders and "参照..."; while locked it ignores
/// the mouse buttons and the keyboard.
class CFolderComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CFolderComboBox(QWidget* parent = nullptr);

    void Lock();
    void Unlock();
    bool IsLocked() const;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    CInputLock* m_pLock;
};

} // namespace bf::ui
