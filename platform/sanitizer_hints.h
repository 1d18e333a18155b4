#pragma once
// What ThreadSanitizer cannot see inside an uninstrumented Qt, told to it where
// it happens. In a build without the sanitizer each function is the plain
// operation or nothing at all.

class QEvent;
class QObject;

namespace platform::sanitizer {

// Posts a message for the window thread. The sanitizer learns that whatever
// the poster wrote before is written before the message is handled.
void postToWindowThread(QObject* receiver, QEvent* message);

// The window thread's side of the same: before it reads anything of a message.
void messageArrived(QEvent* message);

// Leaves the threads of Qt's global thread pool unwatched.
void leaveQtThreadPoolUnwatched();

} // namespace platform::sanitizer
