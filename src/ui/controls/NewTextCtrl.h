#pragma once

#include "output/MarkupPrefixes.h"

#include <QColor>
#include <QFont>
#include <QWidget>
#include <string>

// The simple label: one style for the whole text, chosen by a few leading prefixes
// ("<big>", "<b>", then "<c>" or "<r>"). Every other tag is plain text. Its drawing
// routine, drawLabel(), also paints the ordinary static labels of every dialog.
class CNewTextCtrl : public QWidget
{
    Q_OBJECT

public:
    struct Style
    {
        QColor text = Qt::black;
        QColor background = QColor(1, 1, 1); // RGB(1,1,1): the parent paints the background
        Qt::Alignment defaultAlign = Qt::AlignLeft;
        int indent = 0; // pixels at 96 dpi, used only with the default alignment
        bool roundedFrame = false;
        bool centreSingleLine = false; // vertically centred when it fits on one line
        QFont font;                    // no face: the default face at 8 points
    };

    explicit CNewTextCtrl(QWidget* parent = nullptr);

    void setMarkup(const std::string& ansiText);
    void setText(const QString& text);
    QString text() const { return m_text; }

    Style& style() { return m_style; }
    void setStyle(const Style& style);
    void setTextColour(const QColor& colour);
    void setBackgroundColour(const QColor& colour);

    // The one drawing routine of simple labels. dpi scales the indent and the frame.
    static void drawLabel(QPainter& painter, const QRect& rect, const QString& text, const Style& style, int dpi = 96);
    // The font a text is drawn in after its prefixes.
    static QFont labelFont(const SimpleLabelText& parsed, const Style& style);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    Style m_style;
};
