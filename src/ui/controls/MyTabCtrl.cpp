/*
 * Draws and drives a strip of tabs parsed from a "|"-separated text. setText and resizes only mark
 * the layout stale; layoutTabs rebuilds each tab's rectangle when tabRect, tabAt or a paint needs
 * it, so positions match the current height and names. Clicks and the arrow, Home and End keys all
 * go through selectTab, which changes the selection, repaints and emits clicked().
 * setSelectedIndex changes the selection without a signal.
 */
#include "ui/controls/MyTabCtrl.h"

#include "ui/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CMyTabCtrl::CMyTabCtrl(QWidget* parent)
    : QWidget(parent), m_background(Theme::colour(Theme::TabBackground)),
      m_selectedText(Theme::colour(Theme::TabSelectedText))
{
    setObjectName(QStringLiteral("tabStrip"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CMyTabCtrl::setText(const QString& text)
{
    m_text = text;
    m_tabs.clear();
    // Splitting an empty text would still give one empty name, so an empty text is checked first
    // and gives no tabs.
    if (!text.isEmpty()) {
        const QStringList names = text.split(QLatin1Char('|'));
        for (int i = 0; i < names.size() && i < MaxTabs; ++i) {
            // Each new tab starts without a rectangle or fill colour, so colours set for the old
            // tabs are dropped.
            m_tabs.push_back(Tab{names[i], QRect(), QColor()});
        }
    }
    // Keeps the selection in range. With no tabs it rests at 0, and paintEvent returns before
    // reading it.
    if (m_selected >= m_tabs.size()) {
        m_selected = 0;
    }
    m_relayout = true;
    updateGeometry();
    update();
}

int CMyTabCtrl::count() const
{
    return static_cast<int>(m_tabs.size());
}

QString CMyTabCtrl::tabText(int index) const
{
    return index >= 0 && index < count() ? m_tabs[index].text : QString();
}

void CMyTabCtrl::setSelectedIndex(int index)
{
    if (index < 0 || index >= count() || index == m_selected) {
        return;
    }
    m_selected = index;
    update();
}

void CMyTabCtrl::setTabColour(int index, const QColor& colour)
{
    if (index >= 0 && index < count()) {
        m_tabs[index].colour = colour;
        update();
    }
}

void CMyTabCtrl::setDialogColours(const QColor& background, const QColor& text)
{
    m_background = background;
    m_selectedText = text;
    update();
}

QFont CMyTabCtrl::tabFont(bool bold) const
{
    QFont f(Theme::defaultFace());
    f.setPointSize(9);
    f.setBold(bold);
    return f;
}

void CMyTabCtrl::layoutTabs() const
{
    if (!m_relayout) {
        return;
    }
    // Every tab is measured in the bold font, so its width fits the bold text whichever tab is
    // selected.
    const QFontMetrics fm(tabFont(true));
    const int bottom = height() - 1;
    // Tabs sit on the bottom row and are the font height plus 8 pixels tall.
    const int top = bottom - fm.height() - 8;
    int x = 16;
    for (Tab& tab : m_tabs) {
        const int w = fm.horizontalAdvance(tab.text) + 20;
        // Neighbouring tabs share an edge. At x 16, a 60-pixel name gives w 80 and a rectangle
        // from 16 to 96, and the next tab starts at 96.
        tab.rect = QRect(QPoint(x, top), QPoint(x + w, bottom));
        x += w;
    }
    m_relayout = false;
}

QRect CMyTabCtrl::tabRect(int index) const
{
    layoutTabs();
    return index >= 0 && index < count() ? m_tabs[index].rect : QRect();
}

int CMyTabCtrl::tabAt(const QPoint& pos) const
{
    layoutTabs();
    for (int i = 0; i < count(); ++i) {
        // The right edge belongs to the next tab.
        const QRect& r = m_tabs[i].rect;
        if (pos.x() >= r.left() && pos.x() < r.right() && pos.y() >= r.top() && pos.y() <= r.bottom()) {
            return i;
        }
    }
    return -1;
}

QSize CMyTabCtrl::sizeHint() const
{
    const QFontMetrics fm(tabFont(true));
    // Uses 32 pixels of margin plus, for each tab, its bold text width and 20 pixels, as
    // layoutTabs does. The height leaves 14 pixels around the text.
    int w = 32;
    for (const Tab& tab : m_tabs) {
        w += fm.horizontalAdvance(tab.text) + 20;
    }
    return QSize(w, fm.height() + 14);
}

void CMyTabCtrl::resizeEvent(QResizeEvent*)
{
    m_relayout = true;
}

void CMyTabCtrl::paintEvent(QPaintEvent*)
{
    layoutTabs();
    QPainter p(this);
    p.fillRect(rect(), m_background);
    // Without tabs there is no selected tab to index below.
    if (m_tabs.isEmpty()) {
        return;
    }
    const int bottom = height() - 1;
    const QColor frame = Theme::colour(Theme::TabFrame);
    const QColor separator = Theme::colour(Theme::TabSeparator);
    const QColor unselectedFill = Theme::colour(Theme::TabUnselectedFill);

    for (int i = 0; i < count(); ++i) {
        const Tab& tab = m_tabs[i];
        if (i == m_selected) {
            if (tab.colour.isValid()) {
                // The selected tab is filled only when it has a colour. The fill is inset one
                // pixel at the sides and raised one pixel towards the outline.
                p.fillRect(tab.rect.adjusted(1, -1, -1, 0), Theme::groundOnScreen(tab.colour));
            }
            continue;
        }
        p.fillRect(QRect(tab.rect.left(), tab.rect.top(), tab.rect.width(), tab.rect.height()),
                   tab.colour.isValid() ? Theme::groundOnScreen(tab.colour) : unselectedFill);
        // No separator is drawn before the first tab or right of the selected one, where the
        // outline's vertical line already stands.
        if (i > 0 && i != m_selected + 1) {
            p.setPen(separator);
            p.drawLine(tab.rect.left(), bottom - 3, tab.rect.left(), tab.rect.top() + 1);
        }
    }

    const QRect sel = m_tabs[m_selected].rect;
    p.setPen(frame);
    // The frame runs along the bottom, rises over the selected tab two pixels above the others and
    // comes down again, which leaves that tab open below.
    const QPoint outline[] = {
        QPoint(0, bottom),
        QPoint(sel.left(), bottom),
        QPoint(sel.left(), sel.top() - 2),
        QPoint(sel.right() - 1, sel.top() - 2),
        QPoint(sel.right() - 1, bottom),
        QPoint(width() - 1, bottom),
    };
    p.drawPolyline(outline, 6);

    for (int i = 0; i < count(); ++i) {
        const Tab& tab = m_tabs[i];
        const bool selected = i == m_selected;
        p.setFont(tabFont(selected));
        p.setPen(selected ? m_selectedText : Theme::colour(Theme::TabUnselectedText));
        const QRect textRect(QPoint(tab.rect.left() + 8, tab.rect.top()), QPoint(tab.rect.right(), bottom - 2));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tab.text);
    }
    if (hasFocus()) {
        // Where the keyboard is: the arrow keys move between the tabs.
        const QRect focus = m_tabs[m_selected].rect.adjusted(3, 1, -4, -3);
        p.setPen(QPen(m_selectedText, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(focus);
    }
}

void CMyTabCtrl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // At either end the out-of-range index is ignored by selectTab, so the selection never
        // wraps around.
        selectTab(m_selected - 1);
        break;
    case Qt::Key_Right:
        selectTab(m_selected + 1);
        break;
    case Qt::Key_Home:
        selectTab(0);
        break;
    case Qt::Key_End:
        selectTab(count() - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CMyTabCtrl::focusInEvent(QFocusEvent*)
{
    // Repaints so the dotted focus rectangle appears or disappears.
    update();
}

void CMyTabCtrl::focusOutEvent(QFocusEvent*)
{
    update();
}

void CMyTabCtrl::mousePressEvent(QMouseEvent* event)
{
    selectTab(tabAt(event->position().toPoint()));
}

void CMyTabCtrl::selectTab(int index)
{
    if (index >= 0 && index < count() && index != m_selected) {
        m_selected = index;
        update();
        emit clicked();
    }
}

void CMyTabCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const int index = tabAt(event->position().toPoint());
    // The hand cursor shows only over a tab that a click would select.
    setCursor(index >= 0 && index != m_selected ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
