#pragma once

#include <QString>

class QWidget;

// What a screen reader learns about the program's controls. The controls draw themselves,
// so without help a reader would see blank rectangles: install() gives the owner-drawn
// controls interfaces of their own (markup texts read as their plain text, charts as their
// title and one "label: value" per value, the button bar, tab strip, navigation list and
// option page as their buttons, tabs, rows and links, each with its press action).
//
// install() also names, whenever a window shows something new, every focusable control
// that Qt cannot name from its own text or a buddy label: from its tool tip, its
// placeholder, or the labelled field it is part of (the edit and button of a date or
// amount field). Those names are shown texts already, so they follow the language; they
// are worked out again each time the window shows something, so a retranslated label
// does not leave a stale name behind.
namespace Accessibility {

// Installs the interfaces and the naming once per process; later calls do nothing.
void install();

// Names the unnamed focusable controls below root now (install() does this on its own a
// moment after something shows).
void nameControls(QWidget* root);

// The name a screen reader reads for the widget: its interface's name, empty when none.
QString nameOf(QWidget* widget);

} // namespace Accessibility
