#pragma once

#include "ui/controls/DrawRecorder.h"
#include "ui/controls/MarkupRenderer.h"
#include "output/MarkupLayout.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <string>

class QScrollBar;

// The rich text view: a scrolling, word-wrapping view of a markup text with headings,
// colours, images, tab stops, automatic web and mail links, clickable button areas and
// (when enabled) word selection with copy. It also shows the message box's body.
//
// It owns the laid-out text (re-laid out when the text or the width changes), the active
// areas of that layout and a record of every word drawn (recorder()), which the print
// view replays.
class CNewHtmlCtrl : public QWidget
{
    Q_OBJECT

public:
    explicit CNewHtmlCtrl(QWidget* parent = nullptr);

    // The markup, as the core holds it (Windows-1252) or as a QString.
    void setMarkup(const std::string& ansiMarkup);
    void setText(const QString& markup);
    QString text() const { return m_text; }

    void setMarkupFont(const QFont& font);
    void setTextColour(const QColor& colour);
    void setBackgroundColour(const QColor& colour);

    // Lays the text out at the client width less the room of a scroll bar and answers
    // the content height in pixels, without drawing.
    int measure();
    int measure(int width);
    int contentHeight();

    void enableWordSelection(bool enable);
    QString selectedText() const;
    // Puts the selected text on the clipboard; nothing happens without a selection.
    void copySelection();

    // The image list of "<imgx>": by default the four message icons. side is the square
    // images' side at 96 dpi.
    void setImageList(std::function<QPixmap(int index, int side)> images, int side = 32);
    // The bitmaps of "<bmpx>" (a missing id draws nothing).
    void setBitmapSource(std::function<QPixmap(int id)> bitmaps);
    // The bitmap of "<hbmp>".
    void setOwnerBitmap(const QPixmap& bitmap);

    // The index of the last clicked button area, counted among the button areas (-1 none).
    int lastClickedButton() const { return m_lastButton; }

    int scrollPosition();
    int scrollMaximum();
    void setScrollPosition(int position);

    const DrawRecorder& recorder() const { return m_recorder; }
    // The face the recorded text items carry (the print display list's, "Arial" by default).
    void setRecordFace(const QString& face)
    {
        m_recorder.setFace(face);
        invalidate();
    }
    // The current layout (for tests and for the print view).
    const MarkupLayout& layout();

    // How links are opened; tests replace it so that no browser or mail program starts.
    // The default opens the address with the desktop's default program.
    using UrlOpener = std::function<void(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A click on a button area (after lastClickedButton() was set).
    void clicked();
    // A web or mail link was opened.
    void linkActivated(const QUrl& url);
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    MarkupFontSet fonts() const;
    MarkupLayout runLayout(int width) const;
    void ensureLayout();
    void invalidate();
    int areaAt(const QPoint& contentPos) const;
    QPoint toContent(const QPoint& pos) const;
    void activateArea(int index);

    QString m_text;
    QFont m_font;
    QColor m_textColour = Qt::black;
    QColor m_background = Qt::white;
    QScrollBar* m_scrollBar = nullptr;

    MarkupLayout m_layout;
    bool m_layoutValid = false;
    int m_layoutWidth = -1;
    int m_baseLine = 0;

    MarkupImages m_images;
    int m_imageSide = 32;

    bool m_selectionEnabled = false;
    bool m_dragging = false;
    QPoint m_dragStart;
    std::vector<int> m_selection;
    QString m_selectedText;
    int m_lastButton = -1;

    DrawRecorder m_recorder;
};
