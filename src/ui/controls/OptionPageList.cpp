/*
 * Shows up to 40 option entries in two scrolling columns and turns a click on an entry's link into
 * a command signal. Entries sit in fixed slots, and a slot's index picks its column. Any change
 * that affects layout sets m_dirty. relayout() then computes each entry's rectangle, its link
 * rectangle and the content height. Painting, hit testing and scrolling all call relayout() first
 * when the flag is set. Painting has to repeat relayout's height arithmetic exactly, so that the
 * drawn link matches the clickable linkRect. Per-slot disabled flags and tooltips are kept apart
 * from the entries.
 */
#include "ui/controls/OptionPageList.h"

#include "base/StringTable.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace {

// Each colour is passed through Theme::textOnScreen when drawn, so these are base colours, not
// final screen colours.
const QColor kTitle(0, 110, 18);
const QColor kDescription(60, 60, 60);
const QColor kDisabled(160, 160, 160);
// Text starts 48 pixels right of the entry's left edge, which leaves room for the 32 x 32 picture
// drawn at that edge.
constexpr int kTextIndent = 48;

// Returns the height of the text word-wrapped at this width. The 100000-pixel box keeps the height
// from being cut off, and qMax keeps a zero or negative width from reaching the metrics.
int wrappedHeight(const QFont& font, int width, const QString& text)
{
    const QFontMetrics fm(font);
    return fm.boundingRect(QRect(0, 0, qMax(1, width), 100000), Qt::TextWordWrap, text).height();
}

} // namespace

COptionCtrl::COptionCtrl(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("optionList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(12);
}

int COptionCtrl::addEntry(int stringId, int picture, int command)
{
    // Loads the string-table text, converts it with fromAnsi and parses it like any direct text.
    return addEntryText(fromAnsi(LoadText(stringId)), picture, command);
}

int COptionCtrl::addEntryText(const QString& text, int picture, int command)
{
    // Parts beyond the third are ignored. For example, "A|B|C|D" gives title A, description B and
    // link C.
    const QStringList parts = text.split(QLatin1Char('|'));
    // An empty title is rejected because used() means "title not empty", so such an entry would
    // leave its slot looking free.
    if (parts.size() < 3 || parts[0].isEmpty()) {
        return -1;
    }
    // Takes the first free slot. The slot number decides the column, so slots 0, 2 and 4 land on
    // the left.
    for (int i = 0; i < MaxEntries; ++i) {
        Entry& e = m_entries[static_cast<size_t>(i)];
        if (e.used()) {
            continue;
        }
        e.title = parts[0];
        e.description = parts[1];
        e.link = parts[2];
        e.picture = picture;
        e.command = command;
        // The new entry has no rectangles until the next relayout, which the dirty flag forces.
        m_dirty = true;
        viewport()->update();
        return i;
    }
    return -1;
}

int COptionCtrl::count() const
{
    int n = 0;
    for (const Entry& e : m_entries) {
        n += e.used() ? 1 : 0;
    }
    return n;
}

const COptionCtrl::Entry& COptionCtrl::entry(int index) const
{
    // Out-of-range indices get a shared empty Entry whose used() is false, so callers need no
    // separate check.
    static const Entry none;
    return index >= 0 && index < MaxEntries ? m_entries[static_cast<size_t>(index)] : none;
}

void COptionCtrl::setPictureStrip(std::function<QIcon(int)> strip)
{
    m_strip = std::move(strip);
    viewport()->update();
}

void COptionCtrl::setPointFonts(bool on)
{
    m_pointFonts = on;
    m_dirty = true;
    viewport()->update();
}

void COptionCtrl::setCompactSpacing(bool on)
{
    m_compact = on;
    m_dirty = true;
    viewport()->update();
}

void COptionCtrl::setEntryEnabled(int index, bool enabled, const QString& tooltip)
{
    if (index < 0 || index >= MaxEntries) {
        return;
    }
    // These arrays are indexed by slot whether or not the slot is used, so a state set here stays
    // with the slot when an entry is added later.
    m_disabled[static_cast<size_t>(index)] = !enabled;
    m_tooltips[static_cast<size_t>(index)] = tooltip;
    viewport()->update();
}

bool COptionCtrl::isEntryEnabled(int index) const
{
    return index >= 0 && index < MaxEntries && !m_disabled[static_cast<size_t>(index)];
}

QFont COptionCtrl::titleFont() const
{
    QFont f(Theme::defaultFace());
    // Point mode sizes the fonts in points, so they follow the screen dpi; otherwise fixed pixel
    // sizes are used.
    if (m_pointFonts) {
        f.setPointSize(12);
    } else {
        f.setPixelSize(15);
    }
    return f;
}

QFont COptionCtrl::descriptionFont() const
{
    QFont f(Theme::defaultFace());
    if (m_pointFonts) {
        f.setPointSize(10);
    } else {
        f.setPixelSize(12);
    }
    return f;
}

QFont COptionCtrl::linkFont() const
{
    QFont f = descriptionFont();
    if (m_pointFonts) {
        // The link is bold only in point mode; in pixel mode it keeps the description font.
        f.setBold(true);
    }
    return f;
}

void COptionCtrl::relayout()
{
    const int width = viewport()->width();
    const QFontMetrics tm(titleFont());
    // Each column stops halfGap short of the middle. Example: a width of 600 with "AA" 20 pixels
    // wide gives halfGap 25, so the left column spans 0..275 and the right column spans 325..600.
    const int halfGap = tm.horizontalAdvance(QStringLiteral("AA")) * 5 / 4;
    const int middle = width / 2;
    const int columnLeft[2] = {0, middle + halfGap};
    const int columnRight[2] = {middle - halfGap, width};
    int columnY[2] = {0, 0};

    const QFont fonts[3] = {titleFont(), descriptionFont(), linkFont()};
    for (int i = 0; i < MaxEntries; ++i) {
        Entry& e = m_entries[static_cast<size_t>(i)];
        if (!e.used()) {
            continue;
        }
        const int c = columnOf(i);
        const int top = columnY[c];
        const int left = columnLeft[c] + kTextIndent;
        // The text width is the column width less the icon indent: 275 - 48 = 227 in the example
        // above.
        const int textWidth = columnRight[c] - left;
        int y = top;
        const QString* texts[3] = {&e.title, &e.description, &e.link};
        for (int part = 0; part < 3; ++part) {
            const QFontMetrics fm(fonts[part]);
            const int h = wrappedHeight(fonts[part], textWidth, *texts[part]);
            if (part == 2) {
                // The link rectangle is only as wide as the link text's single-line advance, so
                // clicks beside a short link do not count.
                const int linkWidth = qMin(textWidth, fm.horizontalAdvance(e.link));
                e.linkRect = QRect(left, y, linkWidth, h);
            }
            // Each part is followed by a gap of a third (compact) or half of its font's line
            // height. paintEvent uses the same step.
            y += h + fm.height() / (m_compact ? 3 : 2);
        }
        // An entry is never shorter than its picture: the 4-pixel offset plus the 32-pixel icon.
        y = qMax(y, top + 4 + 32);
        e.rect = QRect(columnLeft[c], top, columnRight[c] - columnLeft[c], y - top);
        columnY[c] = y + (m_compact ? 8 : 14);
    }
    // The taller column sets the content height. The scroll range is the part that does not fit in
    // the viewport, in pixels, because painting shifts by the scroll value.
    m_contentHeight = qMax(columnY[0], columnY[1]);
    verticalScrollBar()->setRange(0, qMax(0, m_contentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(12);
    m_dirty = false;
}

// Also used only for its side effect: it brings the layout and scroll range up to date before
// positions are read.
int COptionCtrl::contentHeight()
{
    if (m_dirty) {
        relayout();
    }
    return m_contentHeight;
}

int COptionCtrl::scrollPosition() const
{
    return verticalScrollBar()->value();
}

void COptionCtrl::setScrollPosition(int pos)
{
    // Lays out first, so the range that QScrollBar clamps to is the current one.
    contentHeight();
    verticalScrollBar()->setValue(pos); // QScrollBar cuts it to the range
}

int COptionCtrl::linkAt(const QPoint& viewportPos)
{
    contentHeight();
    // Viewport points are turned into content coordinates by adding the scroll offset, because
    // linkRect is stored in content coordinates.
    const QPoint content = viewportPos + QPoint(0, scrollPosition());
    for (int i = 0; i < MaxEntries; ++i) {
        const Entry& e = m_entries[static_cast<size_t>(i)];
        if (e.used() && e.linkRect.contains(content)) {
            return i;
        }
    }
    return -1;
}

void COptionCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width changes the wrapping and the columns, so the layout is redone at once and the
    // scroll range fits the new size.
    m_dirty = true;
    relayout();
}

void COptionCtrl::paintEvent(QPaintEvent*)
{
    if (m_dirty) {
        relayout();
    }
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Theme::groundOnScreen(Qt::white));
    // Shifting the painter lets entries be drawn at their content coordinates.
    p.translate(0, -scrollPosition());
    const QFont fonts[3] = {titleFont(), descriptionFont(), linkFont()};
    for (int i = 0; i < MaxEntries; ++i) {
        const Entry& e = m_entries[static_cast<size_t>(i)];
        if (!e.used()) {
            continue;
        }
        // Without a picture source, or with a null icon, the entry simply has no picture.
        if (m_strip) {
            const QIcon icon = m_strip(e.picture);
            if (!icon.isNull()) {
                icon.paint(&p, QRect(e.rect.left(), e.rect.top() + 4, 32, 32));
            }
        }
        const int left = e.rect.left() + kTextIndent;
        // This equals the text width relayout used (columnRight - left), because rect.right() is
        // one pixel inside the rectangle's right edge.
        const int width = e.rect.right() + 1 - left;
        int y = e.rect.top();
        const QString* texts[3] = {&e.title, &e.description, &e.link};
        const bool disabled = m_disabled[static_cast<size_t>(i)];
        // Being disabled changes only the link's colour; the title and description look the same.
        const QColor colours[3] = {Theme::textOnScreen(kTitle), Theme::textOnScreen(kDescription),
                                   disabled ? Theme::textOnScreen(kDisabled) : Theme::colour(Theme::LinkText)};
        for (int part = 0; part < 3; ++part) {
            const QFontMetrics fm(fonts[part]);
            const int h = wrappedHeight(fonts[part], width, *texts[part]);
            p.setFont(fonts[part]);
            p.setPen(colours[part]);
            p.drawText(QRect(left, y, width, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, *texts[part]);
            y += h + fm.height() / (m_compact ? 3 : 2);
        }
    }
}

void COptionCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const int link = linkAt(event->position().toPoint());
    // The hand cursor depends only on a non-zero command; the disabled flag is not consulted here.
    const bool active = link >= 0 && m_entries[static_cast<size_t>(link)].command != 0;
    viewport()->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void COptionCtrl::mousePressEvent(QMouseEvent* event)
{
    const int link = linkAt(event->position().toPoint());
    // Only a link with a command can start a click. Anything else clears the pressed link.
    m_pressedLink = link >= 0 && m_entries[static_cast<size_t>(link)].command != 0 ? link : -1;
}

void COptionCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    const int link = linkAt(event->position().toPoint());
    const int pressed = m_pressedLink;
    // The pressed link is cleared before testing, so a later release without a new press cannot
    // fire.
    m_pressedLink = -1;
    // A click needs the press and the release on the same enabled link. Pressing one link and
    // releasing on another does nothing.
    if (pressed < 0 || link != pressed || m_disabled[static_cast<size_t>(link)]) {
        return;
    }
    emit commandTriggered(m_entries[static_cast<size_t>(link)].command);
}

bool COptionCtrl::viewportEvent(QEvent* event)
{
    // Tooltips are matched against the whole entry rectangle, not just the link, and only when the
    // slot has tooltip text.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint content = help->pos() + QPoint(0, scrollPosition());
        for (int i = 0; i < MaxEntries; ++i) {
            const Entry& e = m_entries[static_cast<size_t>(i)];
            if (e.used() && e.rect.contains(content) && !m_tooltips[static_cast<size_t>(i)].isEmpty()) {
                QToolTip::showText(help->globalPos(), m_tooltips[static_cast<size_t>(i)], viewport());
                return true;
            }
        }
        // The event is ignored but still reported as handled, so the base scroll area does not
        // process it further.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
