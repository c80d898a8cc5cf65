#pragma once

#include "ui/controls/GroupCtrl2.h"

#include <QVector>

// The program's menus, built from string-table texts so that they follow the language.
// 128 is the main window's menu bar; 130 the navigation group, 185 the navigation group
// with the cheque book.
namespace Menus {

constexpr int MainMenu = 128;
constexpr int Navigation = 130;
constexpr int NavigationWithChequeBook = 185;

// An empty list for an unknown id.
QVector<MenuNode> menu(int id);

// The label of a command as menus show it ("&Buchungen"); empty when the program has none.
QString commandLabel(int command);
// The status-bar text of a command (first line of its string), empty when it has none.
QString statusText(int command);

} // namespace Menus
