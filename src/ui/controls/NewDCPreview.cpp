/*
 * Shows one page of a print document in a scroll area. pageRect places the page with
 * PrintDocument::fitPage, either in the whole viewport or, when zoomed, in a strip as wide as the
 * viewport and as tall as the page ratio gives, shifted up by the scroll value. paintEvent frames
 * that rectangle and hands it to PrintSupport::paintPage.
 */
#include "ui/controls/NewDCPreview.h"

#include "output/PrintDocument.h"
#include "ui/PrintSupport.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {

// Height of a zoomed page per pixel of width: A4 upright and across.
constexpr double PortraitRatio = 1.4142857;
constexpr double LandscapeRatio = 0.70707;

} // namespace

CNewDCPreview::CNewDCPreview(bool landscape, QWidget* parent) : QAbstractScrollArea(parent), m_landscape(landscape)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    updateScrollRange();
}

void CNewDCPreview::setDocument(const PrintDocument* document)
{
    m_document = document;
    // A new document always starts at its first page.
    m_page = 0;
    viewport()->update();
}

void CNewDCPreview::setPage(int page)
{
    // Without a document, or with one that has no pages, only page 0 remains.
    const int last = m_document ? std::max(0, m_document->pageCount() - 1) : 0;
    m_page = std::clamp(page, 0, last);
    viewport()->update();
}

void CNewDCPreview::setZoom(bool zoom)
{
    m_zoom = zoom;
    verticalScrollBar()->setValue(0);
    updateScrollRange();
    viewport()->update();
}

int CNewDCPreview::zoomedHeight() const
{
    // A viewport 500 pixels wide gives a portrait page 707 pixels tall, or 353 pixels tall across.
    return static_cast<int>(viewport()->width() * (m_landscape ? LandscapeRatio : PortraitRatio));
}

void CNewDCPreview::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    if (!m_zoom) {
        // Unzoomed, the range is empty, so the as-needed bar hides.
        bar->setRange(0, 0);
        return;
    }
    // For example, a 707-pixel page in a 400-pixel viewport scrolls from 0 to 307.
    bar->setRange(0, std::max(0, zoomedHeight() - viewport()->height()));
    // A wheel notch moves 24 pixels, the arrows as much, a page step one screen.
    bar->setSingleStep(24);
    bar->setPageStep(std::max(10, viewport()->height()));
}

QRectF CNewDCPreview::pageRect() const
{
    QRectF area(viewport()->rect());
    if (m_zoom) {
        area = QRectF(0, -verticalScrollBar()->value(), viewport()->width(), zoomedHeight());
    }
    // Without a document the frame shows an empty A4 page in the chosen orientation.
    const int width =
        m_document ? m_document->pageWidth() : (m_landscape ? PrintDocument::A4Long : PrintDocument::A4Short);
    const int height =
        m_document ? m_document->pageHeight() : (m_landscape ? PrintDocument::A4Short : PrintDocument::A4Long);
    const PrintDocument::PageFit fit =
        PrintDocument::fitPage(width, height, area.left(), area.top(), area.width(), area.height());
    return QRectF(fit.left, fit.top, width * fit.scale, height * fit.scale);
}

void CNewDCPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // Shrunk by one pixel so the frame's right and bottom lines stay inside the page area.
    const QRectF page = pageRect().adjusted(0, 0, -1, -1);
    painter.fillRect(page, Qt::white);
    const QPen frame(QColor::fromRgb(FrameColour), 0);
    painter.setPen(frame);
    painter.drawRect(page);
    if (m_document) {
        // save and restore keep any pen, brush or transform that the page painting sets from
        // reaching the frame drawn after it.
        painter.save();
        PrintSupport::paintPage(painter, *m_document, m_page, pageRect(), true);
        painter.restore();
    }
    // The frame is drawn again so that page content never covers it.
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(page);
}

void CNewDCPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void CNewDCPreview::scrollContentsBy(int, int)
{
    // pageRect reads the scroll value itself, so a repaint is enough to follow the bar.
    viewport()->update();
}
