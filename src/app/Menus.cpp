/*
 * Builds the program's menus as trees of MenuNode from fixed command lists, taking every label
 * from the string table through idText so that the menus follow the language. menu picks a tree by
 * id, and each tree is built anew on every call with no shared state. Leaves get their label by
 * looking up the command in kLabels, submenus by their own string id, and separators are
 * default-built nodes.
 */
#include "app/Menus.h"

#include "ui/UiText.h"

namespace {

// Pairs a command with the string id of its menu label; commandLabel scans these pairs in order.
struct Label
{
    int command;
    int stringId;
};

// Menu labels; the string with the command's own id holds its status text.
constexpr Label kLabels[] = {
    {32776, 58120}, {32777, 58121}, {32801, 58122}, {32802, 58123}, {32930, 58124}, {32800, 58125}, {32908, 58126},
    {32778, 58127}, {32779, 58128}, {53256, 58129}, {32818, 58130}, {57665, 58131}, {53262, 58132}, {32941, 58133},
    {32940, 58134}, {53302, 58135}, {53304, 58136}, {53252, 58137}, {32830, 58138}, {32826, 58139}, {57664, 58140},
    {53258, 58141}, {32784, 58142}, {32790, 58143}, {32792, 58144}, {32788, 58145}, {32839, 58146}, {32828, 58147},
    {32916, 98030}, {32910, 93108}, {32912, 93109}, {32918, 93110}, {92150, 92151}, // the QIF import
    {32851, 58138},                 // the search result shows under the name of the search
    {32914, 66001}, {93010, 66002}, // the options page's entries that have no menu item of their own otherwise
    {99710, 99720}, {32823, 99721}, {99712, 99722}, {99713, 99723}, {99714, 99724}, {99716, 99726}, // Datei, Hilfe
};

// A leaf for a command with no children; a command missing from kLabels gets an empty label here.
MenuNode item(int command)
{
    return MenuNode{Menus::commandLabel(command), command, {}};
}

MenuNode separator()
{
    // The default-built MenuNode, with no label, command or children, is what the trees use as a
    // separator.
    return MenuNode{};
}

MenuNode sub(int stringId, QVector<MenuNode> children)
{
    // A submenu carries command 0 and reads its label straight from its string id, not through
    // kLabels.
    return MenuNode{idText(stringId), 0, std::move(children)};
}

QVector<MenuNode> navigation(bool chequeBook)
{
    QVector<MenuNode> first = {item(32776), item(32777), item(32801), item(32802)};
    // Only the cheque-book variant gets 32930 as a fifth entry in the first submenu; otherwise
    // that submenu has four entries.
    if (chequeBook) {
        first.push_back(item(32930));
    }
    return {
        sub(58110, first),
        sub(58111, {item(32800), item(32908), item(32778)}),
        sub(58112, {item(32779), item(53256)}),
    };
}

QVector<MenuNode> mainMenu()
{
    return {
        sub(58100, {item(99710), item(92150), separator(), item(32823), item(99712), separator(), item(99713),
                    item(99714), separator(), item(32818), separator(), item(53256)}),
        sub(58101, {item(32776), item(32777), item(32801), item(32802), item(32930), separator(), item(32800),
                    item(32908), item(32778), separator(), item(53262), separator(), item(32941), item(32940),
                    separator(), item(53302), item(53304)}),
        sub(58102, {item(32779), item(32914), item(32830), separator(), item(32784), item(32790), item(32792),
                    item(32788), item(32839), item(32828), item(93010), separator(), item(32916), item(92150),
                    item(32912), item(32910), separator(), item(32918), item(53252)}),
        sub(58103, {item(99716), separator(), item(32826), item(53258), separator(), item(57664)}),
    };
}

} // namespace

namespace Menus {

QVector<MenuNode> menu(int id)
{
    switch (id) {
    case MainMenu:
        return mainMenu();
    case Navigation:
        return navigation(false);
    case NavigationWithChequeBook:
        return navigation(true);
    default:
        return {};
    }
}

QString commandLabel(int command)
{
    // The first pair with a matching command wins; a command not listed falls through to an empty
    // string.
    for (const Label& l : kLabels) {
        if (l.command == command) {
            return idText(l.stringId);
        }
    }
    return QString();
}

QString statusText(int command)
{
    // The status text sits in the string whose id equals the command itself, and section keeps
    // only what comes before the first newline. For "Opens\nmore", that gives "Opens"; a string
    // without a newline comes back whole.
    return idText(command).section(QLatin1Char('\n'), 0, 0);
}

} // namespace Menus
