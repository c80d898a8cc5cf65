/*
 * Answers read-only questions from the global book's flag and from a fixed list of command ids
 * that change the book.
 */
#include "ui/ReadOnlyMode.h"

#include "base/StringTable.h"
#include "store/VarBase.h"
#include "ui/UiText.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kChangingCommands[] = {
    32784, 32788, 32790, 32792, 32804, 32810, 32812, 32816, 32828, 32834, 32837, 32839, 32841,
    32842, 32843, 32845, 32847, 32857, 32859, 32863, 32865, 32867, 32869, 32883, 32885, 32890,
    32892, 32894, 32896, 32901, 32902, 32910, 32912, 32931, 32932, 32933, 32935,
    92150, // the QIF import
};

} // namespace

namespace ReadOnlyMode {

bool active()
{
    return GetGlobalBase().isReadOnly();
}

// A linear search; an id not in the list never counts as changing the book.
bool changesBook(int command)
{
    return std::find(std::begin(kChangingCommands), std::end(kChangingCommands), command) !=
           std::end(kChangingCommands);
}

QString titleSuffix()
{
    // The loaded text is prefixed with a space so that it can be appended directly to a title.
    return active() ? QStringLiteral(" ") + fromAnsi(LoadText(91057)) : QString();
}

} // namespace ReadOnlyMode
