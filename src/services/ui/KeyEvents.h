#pragma once

#include <QKeyEvent>

namespace zv {

// Return or Enter without Ctrl, Alt or Shift: the key that confirms a field and moves on.
inline bool isPlainEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
}

}  // namespace zv
