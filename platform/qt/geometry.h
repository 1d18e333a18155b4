#pragma once
// Window rectangles have their origin at the lower left of the parent; Qt's
// widgets count from the upper left.

#include "platform/window.h"

#include <QRect>

namespace platform::qt {

inline QRect toQtRect(const Rect& rect, int parentHeight) {
    return QRect(rect.x, parentHeight - rect.y - rect.cy, rect.cx, rect.cy);
}

inline Rect fromQtRect(const QRect& rect, int parentHeight) {
    return Rect{rect.x(), parentHeight - rect.y() - rect.height(), rect.width(), rect.height()};
}

} // namespace platform::qt
