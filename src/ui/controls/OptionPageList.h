#pragma once

#include <QAbstractScrollArea>
#include <QIcon>
#include <QRect>
#include <QString>

#include <array>
#include <functional>

// The scrolling two-column list of the options page: each entry shows a picture, a
// title, a description and a link; a click on a link posts the entry's command to the
// main window. Entries fill the columns alternately (0, 2, 4 ... left; 1, 3, 5 ... right).
class COptionCtrl : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int MaxEntries = 40;

    explicit COptionCtrl(QWidget* parent = nullptr);

    // Adds an entry from a string-table text "title|description|link" (translated).
    // Answers the slot, or -1 when the text has fewer than 3 parts or all 40 slots are used.
    int addEntry(int stringId, int picture, int command);
    // The same with the text given directly (Windows-1252 text already converted).
    int addEntryText(const QString& text, int picture, int command);
    int count() const;

    // Where pictures come from (index -> 32 x 32 icon).
    void setPictureStrip(std::function<QIcon(int)> strip);
    void setPointFonts(bool on);
    void setCompactSpacing(bool on);

    struct Entry
    {
        QString title;
        QString description;
        QString link;
        int picture = -1;
        int command = 0;
        QRect linkRect; // in content coordinates
        QRect rect;     // whole entry, content coordinates
        bool used() const { return !title.isEmpty(); }
    };
    const Entry& entry(int index) const;

    // Layout for the current width: entry rectangles, link rectangles and content height.
    int contentHeight();
    int scrollPosition() const;
    void setScrollPosition(int pos);
    // Column of entry i after layout: 0 left, 1 right.
    static int columnOf(int index) { return index % 2; }
    // Link under a viewport point (-1 none).
    int linkAt(const QPoint& viewportPos);

    // Entry i's link shows as disabled (grey) and does nothing; its tooltip says why.
    void setEntryEnabled(int index, bool enabled, const QString& tooltip = QString());
    bool isEntryEnabled(int index) const;

signals:
    // A link with a command was clicked (pressed and released on it).
    void commandTriggered(int command);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void relayout();
    QFont titleFont() const;
    QFont descriptionFont() const;
    QFont linkFont() const;

    std::array<Entry, MaxEntries> m_entries;
    std::array<bool, MaxEntries> m_disabled{};
    std::array<QString, MaxEntries> m_tooltips;
    std::function<QIcon(int)> m_strip;
    bool m_pointFonts = false;
    bool m_compact = false;
    bool m_dirty = true;
    int m_contentHeight = 0;
    int m_pressedLink = -1;
};
