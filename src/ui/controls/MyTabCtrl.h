#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

// A row of tabs drawn by the program itself ("<tab>Einnahme|Ausgabe|Umbuchen"): the
// selected tab stands open towards the content below, the others are filled. A press on
// another tab selects it and emits clicked(); the parent reads selectedIndex().
class CMyTabCtrl : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxTabs = 20;

    explicit CMyTabCtrl(QWidget* parent = nullptr);

    // "|"-separated names; more than 20 are ignored, an empty text gives no tabs.
    void setText(const QString& text);
    QString text() const { return m_text; }
    int count() const;
    QString tabText(int index) const;

    int selectedIndex() const { return m_selected; }
    // Repaints only when the selection changes; an index out of range is ignored.
    void setSelectedIndex(int index);
    // Selects the tab as a click on it would (emits clicked() when the selection changed).
    void selectTab(int index);
    // Fill colour of one tab; an invalid colour removes it.
    void setTabColour(int index, const QColor& colour);
    // The dialog's colours replace the white background and black selected text.
    void setDialogColours(const QColor& background, const QColor& text);

    // The tab rectangles after layout (laid out on demand).
    QRect tabRect(int index) const;
    int tabAt(const QPoint& pos) const;

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Tab
    {
        QString text;
        QRect rect;
        QColor colour;
    };
    void layoutTabs() const;
    QFont tabFont(bool bold) const;

    QString m_text;
    mutable QVector<Tab> m_tabs;
    mutable bool m_relayout = true;
    int m_selected = 0;
    QColor m_background;
    QColor m_selectedText;
};
