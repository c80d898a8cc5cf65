#pragma once

#include "ui/controls/MarkupRenderer.h"
#include "output/MarkupLayout.h"

#include <QPixmap>
#include <QWidget>
#include <string>

// The hypertext label: a short wrapped markup text with bold, underline, two larger
// sizes, colours, explicit link areas, marker boxes, separator lines and an optional
// icon at its left. A click on a link, or any click on a label without links, is
// reported as clicked(); the parent asks lastClickedLink() which one it was.
class CHtmlTextCtrl : public QWidget
{
    Q_OBJECT

public:
    explicit CHtmlTextCtrl(QWidget* parent = nullptr);

    void setMarkup(const std::string& ansiMarkup);
    void setText(const QString& markup);
    QString text() const { return m_text; }

    void setMarkupFont(const QFont& font);
    // The value RGB(1,1,1) means that the parent paints the background.
    void setBackgroundColour(const QColor& colour);
    // A top-to-bottom gradient instead of the plain background (invalid colours: none).
    void setGradient(const QColor& top, const QColor& bottom);
    void setTextColour(const QColor& colour);
    void setBlueColour(const QColor& colour);
    void setLinkColour(const QColor& colour);
    void setLineColour(const QColor& colour);

    // An icon drawn vertically centred at the left; side at 96 dpi (default 32).
    void setIcon(const QPixmap& icon, int side = 32);
    QPixmap icon() const { return m_icon; }

    void setVerticalAlignment(MarkupVAlign align);
    MarkupVAlign verticalAlignment() const { return m_valign; }
    // The right-aligned button style: the text block sits at the right edge.
    void setAlignRight(bool right);

    // Height of the laid-out text at a width (the control's own by default).
    int contentHeight(int width = -1) const;
    // The widest line, margins included: at this width no line breaks.
    int contentWidth() const;

    int lastClickedLink() const { return m_lastLink; }
    int linkCount() const;
    // The rectangle of link i in widget coordinates (empty when there is none).
    QRect linkRect(int index) const;
    QString linkText(int index) const;

    const MarkupLayout& layout() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return contentHeight(width); }

signals:
    void clicked();
    void linkActivated(int index, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MarkupFontSet fonts() const;
    MarkupLayout runLayout(int width) const;
    QPoint contentOffset() const;
    int linkAt(const QPoint& pos) const;
    void invalidate();

    QString m_text;
    QFont m_font;
    QColor m_background = Qt::white;
    QColor m_gradientTop;
    QColor m_gradientBottom;
    LabelColors m_colors;
    QPixmap m_icon;
    int m_iconSide = 32;
    MarkupVAlign m_valign = MarkupVAlign::Top;
    bool m_alignRight = false;
    int m_lastLink = -1;

    mutable MarkupLayout m_layout;
    mutable bool m_layoutValid = false;
    mutable int m_layoutWidth = -1;
};
