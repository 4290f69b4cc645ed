#pragma once

// Lets a screen finish what its last step set going: a few passes of the event loop, each
// followed by the deletions it posted (a closed page or dialog deletes itself later). A test
// whose screens chain more posted steps asks for more passes.

#include <QCoreApplication>
#include <QEvent>

namespace drive {

inline void settle(int passes = 4)
{
    for (int i = 0; i < passes; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace drive
