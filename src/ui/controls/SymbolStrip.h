#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The pictures of the program are glyphs of the Fork Awesome icon font (SIL OFL 1.1),
// drawn with QPainter at whatever size and pixel ratio they are asked for, so they stay
// crisp on high-density screens. The font is loaded once, from the copy shipped with the
// program's resources or from the system's font folder.
namespace IconFont {

// The family name of the loaded icon font; empty when it could not be loaded.
QString family();

// An icon that draws one glyph in the given colour. With a tile colour the glyph sits on
// a rounded square of that colour (the symbol strip's look). A disabled icon is grey.
QIcon glyphIcon(char16_t glyph, const QColor& colour, const QColor& tile = QColor());

} // namespace IconFont

// The 64 symbols that accounts, categories, persons and bank accounts show (32 x 32 at
// 1x). Index -1 means "no symbol"; any index outside 0..63 gives a null icon.
class SymbolStrip
{
public:
    static constexpr int Count = 64;
    static constexpr int Size = 32;

    static QIcon icon(int index);
    // The glyph drawn for an index (0 outside the strip); tests check the default records.
    static char16_t glyph(int index);
    // A short English name of the picture ("cash", "bank", ...), for tooltips and tests.
    static QString name(int index);
};
