/*
 * A horizontal bar of owner-drawn text buttons, filled from one '|'-separated string. Each button
 * may carry a command id, a menu, a tool tip, and disabled or on states. Clicks and keys either
 * emit commandTriggered with the id or open the button's menu. layoutButtons works out the button
 * rectangles lazily and keeps them until the text, a menu, the alignment or the width changes.
 * Buttons that do not fit are hidden and reached through a "»" button and its menu. m_hot,
 * m_pressed and m_key hold button indices: -1 means none, and OverflowButton marks the "»" button.
 */
#include "ui/controls/ButtonBar.h"

#include "ui/Theme.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// These are colours of the light look; every use passes them through Theme::onScreen so the dark
// look gets their counterparts.
const QColor kBackground(237, 233, 217);
const QColor kSeparator(207, 203, 187);
const QColor kPressedFrame(157, 153, 137);
const QColor kHotFill(247, 243, 227);
const QColor kDisabledText(177, 173, 157);

} // namespace

CButtonBar::CButtonBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("buttonBar"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CButtonBar::setText(const QString& text)
{
    // An empty text gives no buttons rather than one empty button, which is what split would
    // produce. Parts beyond MaxButtons are ignored.
    m_buttons.clear();
    if (!text.isEmpty()) {
        const QStringList names = text.split(QLatin1Char('|'));
        for (int i = 0; i < names.size() && i < MaxButtons; ++i) {
            Button b;
            b.text = names[i];
            if (b.text.startsWith(QLatin1String("<b>"))) {
                b.text.remove(0, 3);
                b.bold = true;
            }
            m_buttons.push_back(b);
        }
    }
    // Hover and press refer to the old indices, so they are cleared. The layout is redone at the
    // next paint or query.
    m_hot = m_pressed = -1;
    m_relayout = true;
    update();
}

QString CButtonBar::buttonText(int index) const
{
    return index >= 0 && index < count() ? m_buttons[index].text : QString();
}

void CButtonBar::setCommand(int index, int command)
{
    if (index >= 0 && index < count()) {
        m_buttons[index].command = command;
    }
}

int CButtonBar::command(int index) const
{
    return index >= 0 && index < count() ? m_buttons[size_t(index)].command : 0;
}

void CButtonBar::setMenu(int index, QMenu* menu)
{
    if (index >= 0 && index < count()) {
        m_buttons[index].menu = menu;
        m_relayout = true;
        update();
    }
}

void CButtonBar::setDisabled(int index, bool disabled)
{
    if (index >= 0 && index < count() && m_buttons[index].disabled != disabled) {
        m_buttons[index].disabled = disabled;
        update();
    }
}

void CButtonBar::setToolTip(int index, const QString& text)
{
    if (index >= 0 && index < count()) {
        m_buttons[index].toolTip = text;
    }
}

QString CButtonBar::toolTip(int index) const
{
    return index >= 0 && index < count() ? m_buttons[index].toolTip : QString();
}

bool CButtonBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = buttonAt(help->pos());
        // Hidden buttons have an invalid rectangle, so buttonAt never finds them. The "»" button
        // has no tip of its own.
        const QString text = index == OverflowButton ? QString() : toolTip(index);
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this, buttonRect(index));
        }
        // Returning true skips QWidget's own handling of the event for the bar.
        return true;
    }
    return QWidget::event(event);
}

void CButtonBar::setOn(int index, bool on)
{
    if (index >= 0 && index < count() && m_buttons[index].on != on) {
        m_buttons[index].on = on;
        update();
    }
}

bool CButtonBar::isOn(int index) const
{
    return index >= 0 && index < count() && m_buttons[index].on;
}

bool CButtonBar::isButtonDisabled(int index) const
{
    return index >= 0 && index < count() && m_buttons[index].disabled;
}

void CButtonBar::setRightAligned(bool on)
{
    m_rightAligned = on;
    m_relayout = true;
    update();
}

void CButtonBar::setMenusUpwards(bool on)
{
    m_upwards = on;
}

QFont CButtonBar::barFont(bool bold) const
{
    QFont f(Theme::defaultFace());
    f.setPointSize(9);
    f.setBold(bold);
    return f;
}

void CButtonBar::layoutButtons() const
{
    // The method is const because the query methods call it. It rewrites the cached rectangles
    // only after a change flagged by m_relayout or a new width.
    if (!m_relayout && m_layoutWidth == width()) {
        return;
    }
    m_layoutWidth = width();
    const int widthA = QFontMetrics(barFont(true)).horizontalAdvance(QLatin1Char('A'));
    int x = 0;
    for (Button& b : m_buttons) {
        const int textWidth = QFontMetrics(barFont(b.bold)).horizontalAdvance(b.text);
        // Each button is its text width plus four widths of a bold 'A', plus 16 for a menu arrow,
        // with a one-pixel gap between buttons. For example, text of 40 and an 'A' of 8 give 72
        // pixels, and the next button starts at 73.
        const int w = textWidth + 4 * widthA + (b.menu ? 16 : 0);
        b.rect = QRect(x, 0, w, height());
        x += w + 1;
    }
    m_overflow = QRect();
    if (!m_buttons.isEmpty() && m_buttons.back().rect.right() > width() - 1) {
        // Not every button fits: the last ones go into the menu of a "»" button, which
        // takes the room of the first button that does not fit any more.
        const int overflowWidth = QFontMetrics(barFont(true)).horizontalAdvance(QStringLiteral("»")) + 4 * widthA;
        const int limit = width() - 1 - overflowWidth - 1;
        int end = 0;
        for (Button& b : m_buttons) {
            // A button is kept only if it ends before the room reserved for "»" and starts right
            // after the previous kept one; end is right+2, past the one-pixel gap. Once a button
            // is dropped, end stops moving, so every later button is hidden too.
            if (b.rect.isValid() && b.rect.right() <= limit && end == b.rect.left()) {
                end = b.rect.right() + 2;
            } else {
                b.rect = QRect();
            }
        }
        m_overflow = QRect(end, 0, overflowWidth, height());
    }
    if (m_rightAligned && !m_buttons.isEmpty()) {
        const int last = m_overflow.isValid() ? m_overflow.right() : m_buttons.back().rect.right();
        // The shift moves the last visible rectangle (the "»" button, if there is one) so that it
        // ends on the widget's right edge.
        const int shift = (width() - 1) - last;
        for (Button& b : m_buttons) {
            if (b.rect.isValid()) {
                b.rect.translate(shift, 0);
            }
        }
        if (m_overflow.isValid()) {
            m_overflow.translate(shift, 0);
        }
    }
    m_relayout = false;
}

QRect CButtonBar::buttonRect(int index) const
{
    layoutButtons();
    return index >= 0 && index < count() ? m_buttons[index].rect : QRect();
}

QVector<int> CButtonBar::hiddenButtons() const
{
    layoutButtons();
    QVector<int> hidden;
    for (int i = 0; i < count(); ++i) {
        if (!m_buttons[i].rect.isValid()) {
            hidden.push_back(i);
        }
    }
    return hidden;
}

QRect CButtonBar::overflowRect() const
{
    layoutButtons();
    return m_overflow;
}

QMenu* CButtonBar::overflowMenu()
{
    if (!m_overflowMenu) {
        // The menu is created once as a child of the bar and refilled from the hidden buttons each
        // time it opens.
        m_overflowMenu = new QMenu(this);
        m_overflowMenu->setObjectName(QStringLiteral("overflowMenu"));
    }
    m_overflowMenu->clear();
    for (int i : hiddenButtons()) {
        const Button& b = m_buttons[i];
        QAction* action = nullptr;
        if (b.menu) {
            // A hidden button with a menu becomes a submenu titled with its text. Other hidden
            // buttons trigger their command, except id 0.
            action = m_overflowMenu->addMenu(b.menu);
            action->setText(b.text);
        } else {
            action = m_overflowMenu->addAction(b.text);
            const int command = b.command;
            connect(action, &QAction::triggered, this, [this, command] {
                if (command != 0) {
                    emit commandTriggered(command);
                }
            });
        }
        action->setEnabled(!b.disabled);
        // Only buttons that are switched on become checkable, so the others show no check mark.
        action->setCheckable(b.on);
        action->setChecked(b.on);
        QFont font = action->font();
        font.setBold(b.bold);
        action->setFont(font);
        action->setToolTip(b.toolTip);
    }
    return m_overflowMenu;
}

int CButtonBar::buttonAt(const QPoint& pos) const
{
    layoutButtons();
    for (int i = 0; i < count(); ++i) {
        if (m_buttons[i].rect.contains(pos)) {
            return i;
        }
    }
    // Buttons are tested before the "»" rectangle; a point on no button gives -1.
    return m_overflow.contains(pos) ? OverflowButton : -1;
}

QSize CButtonBar::sizeHint() const
{
    // The height is the bold font's line height plus 12. The width of 400 is only a start, since
    // the bar expands horizontally.
    return QSize(400, QFontMetrics(barFont(true)).height() + 12);
}

void CButtonBar::resizeEvent(QResizeEvent*)
{
    // The layout itself is redone lazily at the next paint or query.
    m_relayout = true;
}

void CButtonBar::drawArrow(QPainter& p, const QRect& r, int kind) const
{
    // kind 0 up, 1 down, 2 switched on (a check mark)
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::textOnScreen(QColor(60, 60, 60)), 1.5));
    const QPointF c = QRectF(r).center();
    if (kind == 2) {
        const QPointF pts[] = {c + QPointF(-4, 0), c + QPointF(-1, 3), c + QPointF(4, -3)};
        p.drawPolyline(pts, 3);
    } else {
        p.setBrush(Theme::textOnScreen(QColor(60, 60, 60)));
        const qreal d = kind == 1 ? 1 : -1;
        const QPointF pts[] = {c + QPointF(-3.5, -2 * d), c + QPointF(3.5, -2 * d), c + QPointF(0, 2 * d)};
        p.drawPolygon(pts, 3);
    }
    p.restore();
}

void CButtonBar::drawButton(QPainter& p, const QRect& r, const QString& text, bool bold, bool disabled, bool hot,
                            bool pressed, bool on, bool arrow) const
{
    if (!disabled && (hot || pressed || on)) {
        p.fillRect(r, Theme::groundOnScreen(kHotFill));
        if (pressed || on) {
            p.setPen(Theme::onScreen(kPressedFrame, Theme::Role::Line));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    p.setPen(Theme::onScreen(kSeparator, Theme::Role::Line));
    // The separator line goes in the one-pixel gap after the button, or before it when the bar is
    // right-aligned.
    const int sx = m_rightAligned ? r.left() - 1 : r.right() + 1;
    p.drawLine(sx, r.top() + 1, sx, r.bottom() - 1);

    const QFont f = barFont(bold);
    p.setFont(f);
    p.setPen(disabled ? Theme::textOnScreen(kDisabledText) : Theme::textOnScreen(Qt::black));
    const QFontMetrics fm(f);
    const int textWidth = fm.horizontalAdvance(text);
    // The text and its 13-pixel arrow are centred as one block. A pressed or switched-on button
    // moves the block one pixel to the right.
    const int blockWidth = textWidth + (arrow ? 13 : 0);
    int x = r.left() + (r.width() - blockWidth) / 2;
    if (!disabled && (pressed || on)) {
        x += 1;
    }
    p.drawText(QRect(x, r.top(), textWidth + 2, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic, text);
    if (arrow) {
        // A button that is on shows a check mark; otherwise the arrow points the way the menu
        // opens.
        drawArrow(p, QRect(x + textWidth + 3, r.center().y() - 5, 10, 10), on ? 2 : (m_upwards ? 0 : 1));
    }
}

void CButtonBar::paintEvent(QPaintEvent*)
{
    layoutButtons();
    QPainter p(this);
    p.fillRect(rect(), Theme::groundOnScreen(kBackground));
    for (int i = 0; i < count(); ++i) {
        const Button& b = m_buttons[i];
        if (!b.rect.isValid()) {
            continue;
        }
        const bool pressed = i == m_pressed;
        const bool keyed = hasFocus() && i == m_key;
        // Hover is not drawn while any button is pressed. The key button looks hot only while the
        // bar has focus.
        const bool hot = (i == m_hot || keyed) && m_pressed < 0;
        // The arrow area is kept for buttons with a menu and for buttons that are switched on.
        drawButton(p, b.rect, b.text, b.bold, b.disabled, hot, pressed, b.on, b.menu || b.on);
        if (keyed) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(b.rect.adjusted(2, 2, -3, -3));
        }
    }
    if (m_overflow.isValid()) {
        const bool pressed = m_pressed == OverflowButton;
        const bool hot = m_hot == OverflowButton && m_pressed < 0;
        drawButton(p, m_overflow, QStringLiteral("»"), true, false, hot, pressed, false, false);
    }
}

void CButtonBar::mouseMoveEvent(QMouseEvent* event)
{
    const int i = buttonAt(event->position().toPoint());
    if (i != m_hot) {
        m_hot = i;
        update();
    }
    // The pointing hand appears only over the "»" button or an enabled button.
    const bool active = i == OverflowButton || (i >= 0 && !m_buttons[i].disabled);
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CButtonBar::leaveEvent(QEvent*)
{
    if (m_hot >= 0) {
        m_hot = -1;
        update();
    }
}

void CButtonBar::moveKeyButton(int from, int step)
{
    layoutButtons();
    // The search starts with the button after from and moves in the step's direction, skipping
    // hidden and disabled buttons. If none is found, the key button stays where it was; there is
    // no wrap-around.
    for (int i = from + step; i >= 0 && i < count(); i += step) {
        if (m_buttons[i].rect.isValid() && !m_buttons[i].disabled) {
            m_key = i;
            update();
            // Accessibility clients are told that the focus moved to child i of the bar.
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(i);
            QAccessible::updateAccessibility(&focus);
            return;
        }
    }
}

void CButtonBar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        moveKeyButton(m_key, -1);
        break;
    case Qt::Key_Right:
        moveKeyButton(m_key, 1);
        break;
    case Qt::Key_Home:
        // Home and End start just outside the range, so the first or last usable button is found.
        moveKeyButton(-1, 1);
        break;
    case Qt::Key_End:
        moveKeyButton(count(), -1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate(m_key);
        break;
    case Qt::Key_Down:
        // Down opens only a menu; it never fires a plain command.
        if (m_key >= 0 && m_key < count() && m_buttons[m_key].menu) {
            activate(m_key);
        }
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CButtonBar::focusInEvent(QFocusEvent* event)
{
    // On gaining focus, the key moves to the first usable button when the remembered one is out of
    // range or disabled.
    if (m_key < 0 || m_key >= count() || m_buttons[m_key].disabled) {
        moveKeyButton(-1, 1);
    }
    update();
    QWidget::focusInEvent(event);
}

void CButtonBar::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void CButtonBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int i = buttonAt(event->position().toPoint());
    if (i < 0) {
        return;
    }
    m_pressed = i;
    update();
    // Menus open on press, and exec blocks until they close. Plain commands wait for the release.
    if (i == OverflowButton) {
        openMenu(overflowMenu(), m_overflow);
        return;
    }
    Button& b = m_buttons[i];
    if (b.menu && !b.disabled) {
        openMenu(b.menu, b.rect);
    }
}

void CButtonBar::openMenu(QMenu* menu, const QRect& under)
{
    // When opening upwards, the menu is placed its own hinted height above the button's top;
    // otherwise it opens at the button's bottom left.
    const QPoint at = m_upwards ? under.topLeft() - QPoint(0, menu->sizeHint().height()) : under.bottomLeft();
    menu->exec(mapToGlobal(at));
    // Once the menu has closed, the press and hover states no longer apply, so they are cleared.
    m_pressed = -1;
    m_hot = -1;
    update();
}

void CButtonBar::activate(int index)
{
    if (index < 0 || index >= count() || m_buttons[index].disabled) {
        return;
    }
    const Button& b = m_buttons[index];
    if (b.menu) {
        // A button the bar had to hide opens its menu under the "»" button.
        layoutButtons();
        // A hidden button has an empty rectangle, so its menu is placed under the "»" button
        // instead.
        openMenu(b.menu, b.rect.isEmpty() ? m_overflow : b.rect);
    } else if (b.command != 0) {
        emit commandTriggered(b.command);
    }
}

void CButtonBar::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = m_pressed;
    m_pressed = -1;
    m_hot = -1;
    update();
    // A command fires only when the release is over the button that was pressed. After a menu
    // press, openMenu has already reset m_pressed, so the release does nothing.
    if (pressed < 0 || pressed == OverflowButton || buttonAt(event->position().toPoint()) != pressed) {
        return;
    }
    const Button& b = m_buttons[pressed];
    // A button with a menu never emits its command from the mouse.
    if (b.command != 0 && !b.menu && !b.disabled) {
        emit commandTriggered(b.command);
    }
}
