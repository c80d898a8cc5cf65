#pragma once

#include "ui/controls/MarkupRenderer.h"
#include "output/MarkupLayout.h"

#include <QWidget>
#include <string>

// The collapsible help column at the right edge of a dialog. Expanded it shows the help
// text behind a separator line; collapsed only its toggle. The toggle at the top edge
// switches between the two and tells the dialog through collapsedChanged(), which
// resizes itself. Links behave as in the hypertext label.
class CNewHelpCtrl : public QWidget
{
    Q_OBJECT

public:
    explicit CNewHelpCtrl(QWidget* parent = nullptr);

    void setMarkup(const std::string& ansiMarkup);
    void setText(const QString& markup);
    QString text() const { return m_text; }

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);

    // Height of the laid-out help text at the control's width.
    int contentHeight() const;
    QRect toggleRect() const;

    int lastClickedLink() const { return m_lastLink; }
    QRect linkRect(int index) const;
    int linkCount() const;

    const MarkupLayout& layout() const;

    QSize sizeHint() const override;

signals:
    void collapsedChanged(bool collapsed);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    MarkupFontSet fonts() const;
    int textTop() const;
    int linkAt(const QPoint& pos) const;

    QString m_text;
    bool m_collapsed = false;
    LabelColors m_colors;
    QColor m_separator;
    int m_lastLink = -1;

    mutable MarkupLayout m_layout;
    mutable bool m_layoutValid = false;
    mutable int m_layoutWidth = -1;
};
