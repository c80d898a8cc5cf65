#pragma once

#include <QPalette>

// Which look the program shows. It follows the desktop's palette, light or dark; the
// environment variable ZALDERO_COLOR_SCHEME=dark|light forces one (Fusion style with a
// palette of our own), so that either look can be had on a desktop that offers only one.
namespace ColorScheme {

enum class Choice
{
    Desktop,
    Light,
    Dark,
};

// What ZALDERO_COLOR_SCHEME asks for; anything unknown means the desktop's.
Choice requested();

// The palette the forced dark look uses.
QPalette darkPalette();

// A palette is dark when its text is lighter than its window.
bool isDark(const QPalette& palette);

// Once the application object exists: applies a forced look, points the theme at the
// palette in use and keeps it there when the desktop changes its palette while we run.
void apply();

} // namespace ColorScheme
