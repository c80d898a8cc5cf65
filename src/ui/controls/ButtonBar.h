#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

class QMenu;

// The strip of text buttons at the top of a view. A button runs a command on release
// (pressed and released on the same enabled button) or opens its drop-down menu on
// press; a switched-on button shows as pressed.
class CButtonBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxButtons = 20;
    // buttonAt() for the "»" button.
    static constexpr int OverflowButton = 100;

    explicit CButtonBar(QWidget* parent = nullptr);

    // "|"-separated names; a name starting with "<b>" is drawn bold. More than 20 are ignored.
    void setText(const QString& text);
    int count() const { return static_cast<int>(m_buttons.size()); }
    QString buttonText(int index) const;

    void setCommand(int index, int command);
    int command(int index) const;
    // The menu opened by the button (not owned); nullptr for none.
    void setMenu(int index, QMenu* menu);
    void setDisabled(int index, bool disabled);
    void setOn(int index, bool on);
    // Shown while the pointer rests on the button (also when it is disabled, to say why).
    void setToolTip(int index, const QString& text);
    QString toolTip(int index) const;
    bool isOn(int index) const;
    // Runs the button as a click would: opens its menu, or runs its command when enabled.
    void activate(int index);
    bool isButtonDisabled(int index) const;

    void setRightAligned(bool on);
    // Menus open upwards from the button's top edge.
    void setMenusUpwards(bool on);

    // A bar narrower than its buttons hides those that do not fit and shows a "»" button
    // at its end whose menu offers them. Hidden buttons have an empty rectangle.
    QRect buttonRect(int index) const;
    QVector<int> hiddenButtons() const;
    QRect overflowRect() const;
    // The menu of the "»" button, filled with the hidden buttons (owned by the bar).
    QMenu* overflowMenu();
    int buttonAt(const QPoint& pos) const;
    int hotButton() const { return m_hot; }
    // The button the keyboard is on (the arrow keys move it, Space or Return presses it);
    // -1 before the bar had the focus.
    int keyButton() const { return m_key; }
    int pressedButton() const { return m_pressed; }

    QSize sizeHint() const override;

signals:
    void commandTriggered(int command);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Button
    {
        QString text;
        bool bold = false;
        QPointer<QMenu> menu;
        int command = 0;
        bool disabled = false;
        bool on = false;
        QString toolTip;
        QRect rect;
    };
    void layoutButtons() const;
    void openMenu(QMenu* menu, const QRect& under);
    void moveKeyButton(int from, int step);
    QFont barFont(bool bold) const;
    void drawArrow(class QPainter& p, const QRect& r, int kind) const;
    void drawButton(class QPainter& p, const QRect& r, const QString& text, bool bold, bool disabled, bool hot,
                    bool pressed, bool on, bool arrow) const;

    mutable QVector<Button> m_buttons;
    mutable QRect m_overflow;
    QMenu* m_overflowMenu = nullptr;
    mutable bool m_relayout = true;
    mutable int m_layoutWidth = -1;
    int m_hot = -1;
    int m_key = -1;
    int m_pressed = -1;
    bool m_rightAligned = false;
    bool m_upwards = false;
};
