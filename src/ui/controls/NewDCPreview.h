#pragma once

#include <QAbstractScrollArea>

class PrintDocument;

// One page of a print document on the screen, as the print preview shows it: the whole page
// fitted into the control, or zoomed to the control's width and scrolled vertically. The
// page is white with a grey frame on the dialog's background; items without colour show grey.
class CNewDCPreview : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit CNewDCPreview(bool landscape, QWidget* parent = nullptr);

    // The document is not owned and must outlive the control (or be replaced first).
    void setDocument(const PrintDocument* document);
    const PrintDocument* document() const { return m_document; }
    // Page from 0, clamped to the document's pages.
    void setPage(int page);
    int page() const { return m_page; }
    // Zoomed: the page as wide as the control, scrolled; resets the scroll position.
    void setZoom(bool zoom);
    bool isZoomed() const { return m_zoom; }
    // Where the page lies in the viewport (after fitting, zooming and scrolling).
    QRectF pageRect() const;

    static constexpr QRgb FrameColour = 0xFFA0A0A0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollRange();
    int zoomedHeight() const;

    const PrintDocument* m_document = nullptr;
    bool m_landscape = false;
    bool m_zoom = false;
    int m_page = 0;
};
