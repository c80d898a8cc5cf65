#include "app/GuardedApplication.h"

#include "base/MessageSink.h"
#include "base/StringTable.h"

#include <new>
#include <stdexcept>

namespace {
constexpr int OutOfMemoryId = 99507;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        // The failed command's memory is free again once its frames have unwound.
        ShowMessage(LoadText(OutOfMemoryId), MessageStyle::Ok | MessageStyle::IconWarning);
    } catch (const std::length_error&) {
        // A text or list asked for more than a process can hold: the same shortage.
        ShowMessage(LoadText(OutOfMemoryId), MessageStyle::Ok | MessageStyle::IconWarning);
    }
    return false;
}
