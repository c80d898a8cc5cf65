/*
 * Builds the options page: a heading, then a list of entries taken from kEntries, each opening its
 * settings through a menu command emitted as commandRequested. When an `available` callback is
 * given, an entry whose command it rejects stays listed but disabled, with a tooltip from string
 * 58002. Entry pictures come from picture(), which the list calls for each entry's picture index.
 * On construction the page also sets the navigation panel's text.
 */
#include "ui/views/OptionDlg.h"

#include "base/StringTable.h"
#include "ui/Theme.h"
#include "ui/UiText.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/OptionPageList.h"
#include "ui/controls/SymbolStrip.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// One entry of the page's own picture strip. index is the value that EntrySpec::picture refers to,
// glyph is the icon-font character drawn, and marker selects one of the eight colours in
// picture().
struct Picture
{
    int index;
    char16_t glyph;
    int marker;
};

// The options page's picture strip, by the indices its entries use.
constexpr Picture kPictures[] = {
    {4, 0xf013, 6},  // basic settings
    {7, 0xf02c, 7},  // categories
    {8, 0xf09d, 1},  // accounts
    {11, 0xf0ed, 2}, // internet update
    {17, 0xf1ab, 1}, // language
    {21, 0xf0ae, 3}, // standard bookings
    {28, 0xf153, 2}, // currency
    {29, 0xf11c, 5}, // auto completion
    {30, 0xf0c0, 4}, // persons
    {31, 0xf1c0, 6}, // backup
    {40, 0xf0d6, 2}, // cheque book
    {41, 0xf0ec, 3}, // transfer of earlier data
    {42, 0xf0e2, 4}, // reset
};

} // namespace

// Each entry is the text's string id, its picture index in kPictures and the command it emits, in
// display order. Every picture index used here has a row in kPictures.
const COptionDlg::EntrySpec COptionDlg::kEntries[13] = {
    {322, 4, 32914},    {134, 7, 32784},    {150, 28, 32788},   {149, 8, 32790},  {187, 29, 32828},
    {155, 30, 32792},   {199, 21, 32839},   {324, 31, 32916},   {332, 11, 32918}, {29051, 17, 53252},
    {93001, 40, 93010}, {93103, 41, 32912}, {93102, 42, 32910},
};

// Looks index up in kPictures and draws its glyph in the colour strong[marker], adjusted for the
// screen, on the faint palette colour of the same marker. Entry 8, for example, uses marker 1, so
// strong[1]. An index not in the table gives an empty icon.
QIcon COptionDlg::picture(int index)
{
    static const std::array<QColor, 8> strong = {
        QColor(80, 80, 80),  QColor(30, 90, 170),  QColor(20, 120, 60), QColor(150, 110, 0),
        QColor(185, 40, 30), QColor(140, 50, 150), QColor(80, 80, 90),  QColor(190, 90, 20),
    };
    for (const Picture& p : kPictures) {
        if (p.index == index) {
            return IconFont::glyphIcon(p.glyph, Theme::textOnScreen(strong[static_cast<size_t>(p.marker)]),
                                       Theme::palette(Theme::Palette::Faint, p.marker));
        }
    }
    return QIcon();
}

COptionDlg::COptionDlg(QWidget* parent, std::function<bool(int)> available) : QWidget(parent)
{
    setObjectName(QStringLiteral("optionView"));
    // Without auto-fill the Window colour set below would not be painted behind the children.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::groundOnScreen(Qt::white));
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 12);
    layout->setSpacing(14);

    auto* heading = new QLabel(fromAnsi(LoadText(58010)), this);
    heading->setObjectName(QStringLiteral("headingLabel"));
    QFont hf(Theme::defaultFace());
    hf.setPointSize(15);
    heading->setFont(hf);
    QPalette hp = heading->palette();
    hp.setColor(QPalette::WindowText, Theme::colour(Theme::BlueText));
    heading->setPalette(hp);
    layout->addWidget(heading);

    m_list = new COptionCtrl(this);
    m_list->setPictureStrip(&COptionDlg::picture);
    m_list->setPointFonts(true);
    m_list->setCompactSpacing(true);
    const QString notYet = fromAnsi(LoadText(58002));
    for (const EntrySpec& e : kEntries) {
        // A negative slot means the list did not add the entry, so it is not disabled either. An
        // empty `available` leaves every entry enabled.
        const int slot = m_list->addEntry(e.stringId, e.picture, e.command);
        if (slot >= 0 && available && !available(e.command)) {
            m_list->setEntryEnabled(slot, false, notYet);
        }
    }
    layout->addWidget(m_list, 1);
    // The list's command signal is relayed unchanged; the page handles no command itself.
    connect(m_list, &COptionCtrl::commandTriggered, this, &COptionDlg::commandRequested);

    if (CEAStatCtrl* panel = GetNavigationPanel()) {
        panel->setTextPanel(fromAnsi(LoadText(57344)), fromAnsi(LoadText(58011)), fromAnsi(LoadText(58012)));
    }
}
