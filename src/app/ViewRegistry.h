#pragma once

#include <QWidget>
#include <functional>

// Where the main window gets its views and the dialogs behind menu commands. Each
// view's code registers a creator for its view index; the main window creates the view
// on ShowView and destroys it on the next switch. Registration happens in
// registerProgramViews() (ProgramViews.cpp) rather than through static objects, since a
// static registrar in a static library is dropped by the linker when nothing else in its
// file is used.
//
// A view is any QWidget. It may offer, through Qt's meta-object system:
//   - a signal `commandRequested(int)`: commands it wants the main window to run;
//   - a slot or Q_INVOKABLE `bool handleCommand(int)`: menu and toolbar commands the
//     main window does not handle itself are offered to it;
//   - Q_INVOKABLE `bool isCommandEnabled(int)`: its say on menu and toolbar states;
//   - its QWidget::actions(): the buttons of its toolbar (each action's data() the command).
// It fills the navigation panel (GetNavigationPanel(), ui/EAStatCtrl.h) when it fills its data.
namespace ViewRegistry {

using Creator = std::function<QWidget*(QWidget* parent)>;

// Replaces any creator of the same index.
void registerView(int viewIndex, Creator creator);
void unregisterView(int viewIndex);
bool hasView(int viewIndex);
// nullptr when no creator is registered or the creator failed.
QWidget* createView(int viewIndex, QWidget* parent);

// The navigation command that opens a view (32776 for 1 ...), 0 for an unknown index.
int commandForView(int viewIndex);
// The view a navigation command opens, -1 for other commands.
int viewForCommand(int command);
// Whether the index is one of the program's views (0 to 10, 12 the first steps, and 101).
bool isKnownView(int viewIndex);

} // namespace ViewRegistry

// Dialogs and actions behind menu commands that belong to later parts of the program
// (category maintenance, backup ...). The main window runs a registered handler with
// itself as parent; the options page shows an entry without a handler as not yet there.
namespace CommandRegistry {

using Handler = std::function<void(QWidget* frame)>;

void registerCommand(int command, Handler handler);
void unregisterCommand(int command);
bool hasCommand(int command);
// Answers false when nothing is registered.
bool run(int command, QWidget* frame);

} // namespace CommandRegistry

// Registers the views and command handlers the program has (called once at start).
void registerProgramViews();
// Settings, password, reset, transfer of earlier data and the update check (SafetyCommands.cpp).
void registerSafetyCommands();
// The Datei menu's import, backup and restore commands and the first steps (FileCommands.cpp).
void registerFileCommands();
// The name a saved file of the view shown proposes: what the view shows and its period
// ("Buchungen 2026-01.csv"); empty without a main window.
QString currentViewFileName(QWidget* frame, const QString& extension);
