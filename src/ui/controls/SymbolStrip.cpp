/*
 * Turns icon-font glyphs into QIcons through an icon engine that paints the glyph afresh at each
 * requested size, and maps the strip's 64 symbol indices to a glyph, a marker colour and a name.
 * IconFont::family loads the font once on first use, and every paint asks it for the family;
 * without a font the engine still draws the tile but leaves out the glyph. SymbolStrip::icon
 * builds each icon lazily and keeps it in a static cache, so the theme colours for an index are
 * read only when that index is first requested.
 */
#include "ui/controls/SymbolStrip.h"

#include "base/StringTable.h"
#include "ui/Theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace {

const char* const kSystemFontPath = "/usr/share/fonts/truetype/fork-awesome/forkawesome-webfont.ttf";

// The engine's whole state is glyph, colour and tile; clone copies these three, so copies of an
// icon draw alike.
class GlyphIconEngine : public QIconEngine
{
public:
    GlyphIconEngine(char16_t glyph, const QColor& colour, const QColor& tile)
        : m_glyph(glyph)
        , m_colour(colour)
        , m_tile(tile)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QString family = IconFont::family();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        const bool disabled = mode == QIcon::Disabled;
        // The glyph is fitted to the shorter side and centred: a 48 x 32 rectangle gives a
        // 32-pixel square starting 8 pixels in.
        const int side = qMin(rect.width(), rect.height());
        const QRectF square(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side,
                            side);
        qreal glyphScale = 0.86;
        if (m_tile.isValid()) {
            // The tile is inset by 3 percent with corners of 20 percent: at 32 pixels that is 0.96
            // pixels in and a radius of 6.4.
            const QRectF tileRect = square.adjusted(side * 0.03, side * 0.03, -side * 0.03, -side * 0.03);
            QPainterPath path;
            path.addRoundedRect(tileRect, side * 0.2, side * 0.2);
            painter->fillPath(path, disabled ? QColor(235, 235, 235) : m_tile);
            // The outline width grows with the size, one pixel per 32, never under one pixel.
            painter->setPen(QPen(disabled ? QColor(200, 200, 200) : m_tile.darker(115), qMax(1.0, side / 32.0)));
            painter->drawPath(path);
            // On a tile the glyph shrinks from 0.86 to 0.6 of the side so it stays within the
            // rounded square.
            glyphScale = 0.6;
        }
        if (!family.isEmpty()) {
            QFont font(family);
            // A 32-pixel side on a tile gives 32 x 0.6 = 19.2, rounded to 19 pixels; the floor of
            // 1 guards tiny sizes.
            font.setPixelSize(qMax(1, qRound(side * glyphScale)));
            font.setStyleStrategy(QFont::PreferAntialias);
            painter->setFont(font);
            painter->setPen(disabled ? QColor(165, 165, 165) : m_colour);
            painter->drawText(square, Qt::AlignCenter, QString(QChar(m_glyph)));
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // QIcon hands over the size in device pixels already.
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        {
            QPainter painter(&pm);
            paint(&painter, QRect(QPoint(0, 0), pm.size()), mode, state);
        }
        // The pixmap is drawn in device pixels and then marked with the ratio, so 64 x 64 at scale
        // 2 shows at 32 x 32 logical pixels.
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    // Any size is returned as asked, since the glyph is drawn to fit whatever size comes.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QIconEngine* clone() const override { return new GlyphIconEngine(m_glyph, m_colour, m_tile); }
    QString key() const override { return QStringLiteral("ZalderoGlyph"); }

private:
    char16_t m_glyph;
    QColor m_colour;
    QColor m_tile;
};

// One row of the table; the array index is the symbol index. Some glyphs occur twice with
// different markers (indices 2 and 7, 15 and 36), so a glyph alone does not identify a symbol.
struct SymbolEntry
{
    char16_t glyph;
    // The marker picks both the pale tile from Theme::palette and the strong glyph colour from
    // glyphColour.
    int colour; // marker colour of the tile
    const char* name;
};

// Indices that the first-run records use are fixed by those records: 0 the person
// "Ich", 2 salary and loans, 5 and 9 the bank, 6 the credit card, 7 cash and income,
// 12 savings, 13 fuel, 16 housing, 17 telephone, 18 holidays, 20 contracts and
// insurance, 28 groceries, 33 taxes, 34 bank charges, 35 car, 36 child benefit, 39
// transfers, 43 furniture, 49 clothing, 53 repairs, 54 heating and leisure, 57 going
// out, 59 broadcasting fee, 61 hobby, 63 electricity.
constexpr std::array<SymbolEntry, SymbolStrip::Count> kSymbols = {{
    {0xf007, 1, "person"},          // 0
    {0xf153, 2, "euro"},            // 1
    {0xf0d6, 2, "salary"},          // 2
    {0xf155, 2, "dollar"},          // 3
    {0xf0c0, 1, "family"},          // 4
    {0xf1ad, 1, "bank building"},   // 5
    {0xf09d, 5, "credit card"},     // 6
    {0xf0d6, 3, "cash"},            // 7
    {0xf182, 5, "woman"},           // 8
    {0xf19c, 1, "bank"},            // 9
    {0xf183, 1, "man"},             // 10
    {0xf1ec, 6, "calculator"},      // 11
    {0xf1c0, 2, "savings"},         // 12
    {0xf043, 7, "fuel"},            // 13
    {0xf0b1, 6, "work"},            // 14
    {0xf1ae, 3, "child"},           // 15
    {0xf015, 7, "home"},            // 16
    {0xf095, 1, "telephone"},       // 17
    {0xf072, 1, "holidays"},        // 18
    {0xf0f2, 7, "travel"},          // 19
    {0xf2b5, 6, "contract"},        // 20
    {0xf0e9, 1, "umbrella"},        // 21
    {0xf132, 1, "insurance"},       // 22
    {0xf0fa, 4, "health"},          // 23
    {0xf21e, 4, "heartbeat"},       // 24
    {0xf0f1, 4, "doctor"},          // 25
    {0xf1b0, 7, "pet"},             // 26
    {0xf06b, 5, "gift"},            // 27
    {0xf07a, 2, "groceries"},       // 28
    {0xf290, 5, "shopping"},        // 29
    {0xf291, 2, "market"},          // 30
    {0xf19d, 1, "education"},       // 31
    {0xf02d, 1, "books"},           // 32
    {0xf24e, 6, "taxes"},           // 33
    {0xf295, 4, "bank charges"},    // 34
    {0xf1b9, 4, "car"},             // 35
    {0xf1ae, 2, "child benefit"},   // 36
    {0xf207, 3, "bus"},             // 37
    {0xf238, 3, "train"},           // 38
    {0xf0ec, 6, "transfer"},        // 39
    {0xf206, 2, "bicycle"},         // 40
    {0xf21c, 4, "motorbike"},       // 41
    {0xf0d1, 6, "moving"},          // 42
    {0xf236, 7, "furniture"},       // 43
    {0xf0eb, 3, "ideas"},           // 44
    {0xf1e6, 3, "appliances"},      // 45
    {0xf109, 6, "computer"},        // 46
    {0xf10b, 6, "mobile phone"},    // 47
    {0xf1eb, 1, "internet"},        // 48
    {0xf214, 5, "clothing"},        // 49
    {0xf0f4, 7, "coffee"},          // 50
    {0xf1fd, 5, "birthday"},        // 51
    {0xf1bb, 2, "garden"},          // 52
    {0xf0ad, 6, "repairs"},         // 53
    {0xf185, 3, "heating and leisure"}, // 54
    {0xf1e3, 2, "sports"},          // 55
    {0xf001, 5, "music"},           // 56
    {0xf0f5, 7, "going out"},       // 57
    {0xf008, 5, "cinema"},          // 58
    {0xf26c, 6, "broadcasting fee"},// 59
    {0xf201, 1, "investments"},     // 60
    {0xf1fc, 5, "hobby"},           // 61
    {0xf11b, 1, "games"},           // 62
    {0xf0e7, 3, "electricity"},     // 63
}};

QColor glyphColour(int marker)
{
    // Strong colours that read well on the pale tile of the same marker.
    static const std::array<QColor, 8> strong = {
        QColor(80, 80, 80),  QColor(30, 90, 170), QColor(20, 120, 60), QColor(150, 110, 0),
        QColor(185, 40, 30), QColor(140, 50, 150), QColor(80, 80, 90), QColor(190, 90, 20),
    };
    // Masking with 7 keeps any marker inside the eight colours: marker 9 uses colour 1.
    return Theme::textOnScreen(strong[static_cast<size_t>(marker & 7)]);
}

} // namespace

namespace IconFont {

QString family()
{
    // The lambda runs once for the process and its result, an empty name included, is kept, so a
    // failed load is not tried again.
    static const QString loaded = [] {
        QStringList candidates;
        // The copy among the program's resources is tried before the system one; the first that
        // exists and registers a family wins.
        candidates << QString::fromStdString(GetResourcePath()) + QStringLiteral("/fonts/forkawesome-webfont.ttf");
        candidates << QString::fromLatin1(kSystemFontPath);
        for (const QString& path : candidates) {
            if (!QFile::exists(path)) {
                continue;
            }
            // addApplicationFont returns -1 when the file cannot be registered, and the loop moves
            // on to the next candidate.
            const int id = QFontDatabase::addApplicationFont(path);
            if (id >= 0) {
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty()) {
                    return families.first();
                }
            }
        }
        return QString();
    }();
    return loaded;
}

QIcon glyphIcon(char16_t glyph, const QColor& colour, const QColor& tile)
{
    // QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(glyph, colour, tile));
}

} // namespace IconFont

QIcon SymbolStrip::icon(int index)
{
    // The range check comes before the cache lookup; -1 and any other index outside the strip
    // yield a null icon.
    if (index < 0 || index >= Count) {
        return QIcon();
    }
    // A null entry means not yet built; afterwards every call returns the same stored icon.
    static std::array<QIcon, Count> cache;
    QIcon& cached = cache[static_cast<size_t>(index)];
    if (cached.isNull()) {
        const SymbolEntry& e = kSymbols[static_cast<size_t>(index)];
        cached = IconFont::glyphIcon(e.glyph, glyphColour(e.colour), Theme::palette(Theme::Palette::Faint, e.colour));
    }
    return cached;
}

char16_t SymbolStrip::glyph(int index)
{
    if (index < 0 || index >= Count) {
        // 0 stands for no glyph outside the strip.
        return 0;
    }
    return kSymbols[static_cast<size_t>(index)].glyph;
}

QString SymbolStrip::name(int index)
{
    if (index < 0 || index >= Count) {
        return QString();
    }
    return QString::fromLatin1(kSymbols[static_cast<size_t>(index)].name);
}
