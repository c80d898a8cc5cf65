/*
 * Keeps two registries keyed by number, view creators and command handlers, plus a fixed table
 * pairing view indexes with navigation commands. Each registry is a map in a function-local
 * static, so it exists at first use whatever the order of static initialisation. Registering again
 * under a key replaces its entry, and lookups of missing or empty entries answer nullptr or false.
 */
#include "app/ViewRegistry.h"

#include <map>

namespace {

std::map<int, ViewRegistry::Creator>& views()
{
    static std::map<int, ViewRegistry::Creator> table;
    return table;
}

std::map<int, CommandRegistry::Handler>& commands()
{
    static std::map<int, CommandRegistry::Handler> table;
    return table;
}

struct ViewCommand
{
    int view;
    int command;
};

// Searched linearly both ways; each view and each command appears once, so the first match is the
// only one. Index 11 is absent, so isKnownView(11) is false.
constexpr ViewCommand kViewCommands[] = {
    {0, 32779}, {1, 32776},  {2, 32851},  {3, 32801},  {4, 32777},   {5, 32802},
    {6, 32800}, {7, 32778},  {8, 32908},  {9, 32826},  {10, 32930},  {101, 32818},
    {12, 99716}, // the first steps; stored as "LastChild" like the views above 10
};

} // namespace

namespace ViewRegistry {

void registerView(int viewIndex, Creator creator)
{
    views()[viewIndex] = std::move(creator);
}

void unregisterView(int viewIndex)
{
    views().erase(viewIndex);
}

bool hasView(int viewIndex)
{
    return views().count(viewIndex) != 0;
}

QWidget* createView(int viewIndex, QWidget* parent)
{
    const auto it = views().find(viewIndex);
    // An empty std::function counts as not registered.
    if (it == views().end() || !it->second) {
        return nullptr;
    }
    return it->second(parent);
}

int commandForView(int viewIndex)
{
    for (const ViewCommand& vc : kViewCommands) {
        if (vc.view == viewIndex) {
            return vc.command;
        }
    }
    // 0 means unknown; isKnownView depends on no entry using command 0.
    return 0;
}

int viewForCommand(int command)
{
    for (const ViewCommand& vc : kViewCommands) {
        if (vc.command == command) {
            return vc.view;
        }
    }
    // -1 rather than 0, because 0 is a view index.
    return -1;
}

bool isKnownView(int viewIndex)
{
    return commandForView(viewIndex) != 0;
}

} // namespace ViewRegistry

namespace CommandRegistry {

void registerCommand(int command, Handler handler)
{
    commands()[command] = std::move(handler);
}

void unregisterCommand(int command)
{
    commands().erase(command);
}

bool hasCommand(int command)
{
    return commands().count(command) != 0;
}

bool run(int command, QWidget* frame)
{
    const auto it = commands().find(command);
    if (it == commands().end() || !it->second) {
        return false;
    }
    // The handler runs at once, on the caller's thread, with frame as parent.
    it->second(frame);
    return true;
}

} // namespace CommandRegistry
