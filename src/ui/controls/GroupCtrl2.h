#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

// One entry of a menu resource: a sub-menu (children, no command), a command (id above
// 0) or a separator (id 0, no text). Menus are defined by the application and filled
// into menu bars and into the navigation group.
struct MenuNode
{
    QString text; // as shown, already translated
    int command = 0;
    QVector<MenuNode> children;
    bool isSubMenu() const { return !children.isEmpty(); }
};

// The navigation group list: colour-coded groups of command rows built from a menu. A
// header row per sub-menu, an item row per command; each group is framed in its marker
// colour (1 for the first group ... 7 for the seventh and every later one). A press on
// an enabled item emits commandTriggered; the row of the current view is marked.
class CGroupCtrl2 : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        QString text;
        int command = 0;
        int colour = -1; // -1 for headers
        bool header = false;
        bool enabled = true;
        bool separator = false;
        QRect rect;
    };

    explicit CGroupCtrl2(QWidget* parent = nullptr);

    // Replaces the rows by the menu's groups and sets the control's height.
    void fillFromMenu(const QVector<MenuNode>& menu);
    const QVector<Row>& rows() const { return m_rows; }

    void setCompact(bool on);
    void setBoldHeaders(bool on);
    void setIndentedHeaders(bool on);
    void setFlatBands(bool on);

    // Asks `isEnabled` for every item; repaints when any state changed. Answers whether
    // something changed.
    bool updateStates(const std::function<bool(int command)>& isEnabled);
    // The command of the view shown, drawn as the current row (0 none).
    void setCurrentCommand(int command);
    int currentCommand() const { return m_current; }

    // The height the rows need: 2 + sum of row heights + 5.
    int neededHeight() const;
    int rowAt(const QPoint& pos) const;
    int hotRow() const { return m_hot; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void commandTriggered(int command);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();
    int itemHeight() const { return m_compact ? 20 : 28; }
    int headerHeight() const { return m_compact ? 30 : 38; }

    QVector<Row> m_rows;
    int m_hot = -1;
    int m_current = 0;
    bool m_compact = false;
    bool m_boldHeaders = false;
    bool m_indentedHeaders = false;
    bool m_flat = false;
};
