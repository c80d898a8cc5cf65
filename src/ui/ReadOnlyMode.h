#pragma once

#include <QString>

// The program with a book it must not write (CVarBase::setReadOnly): the data is shown and
// every command that would change the book is disabled. Views consult it for their own
// commands (context menus, double clicks, keys); the main window for menus and toolbars.
namespace ReadOnlyMode {

// Whether the book is open read-only.
bool active();
// Whether a command changes the book (bookings, standing orders, budget, master data,
// online banking, cheques, reset and transfer).
bool changesBook(int command);
// Both: the command must not run now.
inline bool blocks(int command)
{
    return active() && changesBook(command);
}
// The window title's suffix in read-only mode (" (nur lesend)"), else empty.
QString titleSuffix();

} // namespace ReadOnlyMode
