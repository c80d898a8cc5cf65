/*
 * Implements a scrolling rich-text view. The markup is laid out by layoutRichText with the
 * control's fonts, dpi, text colour, image side and selected words. ensureLayout caches the result
 * until one of those inputs changes or the width differs, and it sizes a child scroll bar to the
 * result. Painting and mouse handling work in content coordinates shifted by the scroll value.
 * Clicks on layout areas open links or report buttons, drags over plain text select words, and the
 * selection can be copied by shortcut or context menu.
 */
#include "ui/controls/NewHtmlCtrl.h"

#include "ui/DesktopLinks.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace {

// The command id of "Text kopieren" in the view's context menu.
constexpr int CopyTextCommand = 53286;
// Room the measuring pass leaves for a scroll bar, at 96 dpi.
constexpr int ScrollBarRoom = 18;

// One opener is shared by every instance. setUrlOpener replaces it for all of them, and an empty
// function restores the desktop default.
CNewHtmlCtrl::UrlOpener& urlOpener()
{
    static CNewHtmlCtrl::UrlOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

// An empty QFont names no face, so the control starts in the default face at 9 points.
CNewHtmlCtrl::CNewHtmlCtrl(QWidget* parent)
    : QWidget(parent), m_font(markupControlFont(QFont(QString()), 90)), m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The bar stays hidden until ensureLayout finds the text taller than the control.
    m_scrollBar->hide();
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setObjectName(QStringLiteral("htmlScrollBar"));
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { update(); });
    m_images.image = standardMessageImage;
}

void CNewHtmlCtrl::setUrlOpener(UrlOpener opener)
{
    urlOpener() = opener ? std::move(opener) : [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

void CNewHtmlCtrl::setMarkup(const std::string& ansiMarkup)
{
    setText(fromAnsi(ansiMarkup));
}

void CNewHtmlCtrl::setText(const QString& markup)
{
    if (markup == m_text)
        return;
    m_text = markup;
    // Selected word indices belong to the old text, so the selection is dropped.
    m_selection.clear();
    m_selectedText.clear();
    invalidate();
}

void CNewHtmlCtrl::setMarkupFont(const QFont& font)
{
    m_font = markupControlFont(font, 90);
    invalidate();
}

void CNewHtmlCtrl::setTextColour(const QColor& colour)
{
    m_textColour = colour;
    invalidate();
}

void CNewHtmlCtrl::setBackgroundColour(const QColor& colour)
{
    m_background = colour;
    // The background only affects painting, not the layout, so no new layout is made.
    update();
}

void CNewHtmlCtrl::setImageList(std::function<QPixmap(int, int)> images, int side)
{
    m_images.image = std::move(images);
    m_imageSide = side;
    invalidate();
}

void CNewHtmlCtrl::setBitmapSource(std::function<QPixmap(int)> bitmaps)
{
    m_images.bitmap = std::move(bitmaps);
    update();
}

void CNewHtmlCtrl::setOwnerBitmap(const QPixmap& bitmap)
{
    m_images.ownerBitmap = bitmap;
    update();
}

void CNewHtmlCtrl::enableWordSelection(bool enable)
{
    m_selectionEnabled = enable;
    // Selected words are a layout parameter, so dropping them needs a new layout.
    if (!enable && !m_selection.empty()) {
        m_selection.clear();
        m_selectedText.clear();
        invalidate();
    }
}

QString CNewHtmlCtrl::selectedText() const
{
    return m_selectedText;
}

void CNewHtmlCtrl::copySelection()
{
    if (m_selectedText.isEmpty())
        return;
    // Without a clipboard (no display) there is nothing to copy to.
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(m_selectedText);
}

MarkupFontSet CNewHtmlCtrl::fonts() const
{
    // The heading is 12 points in the control's face.
    return MarkupFontSet(m_font, 0, 120);
}

// Builds a fresh layout without touching the cache, which lets measure try widths freely.
MarkupLayout CNewHtmlCtrl::runLayout(int width) const
{
    RichTextParams params;
    params.width = width;
    params.dpi = markupDpi(this);
    params.textColor = toMarkupColor(m_textColour);
    params.imageSide = m_imageSide;
    params.selectedWords = m_selection;
    const QtMarkupMetrics metrics(fonts());
    return layoutRichText(markupBytes(m_text), metrics, params);
}

void CNewHtmlCtrl::invalidate()
{
    m_layoutValid = false;
    update();
}

void CNewHtmlCtrl::ensureLayout()
{
    if (m_layoutValid && m_layoutWidth == width())
        return;
    const QtMarkupMetrics metrics(fonts());
    m_baseLine = richTextBaseLine(metrics);
    int textWidth = width();
    m_layout = runLayout(textWidth);
    // The text is laid out at the full width first, and again with room for the bar only if it is
    // taller than the control. At width 300 and height 120, a 200-pixel text is laid out again at
    // 300 minus the bar's width.
    const bool needsBar = m_layout.height > height();
    if (needsBar) {
        textWidth = width() - m_scrollBar->sizeHint().width();
        m_layout = runLayout(textWidth);
    }
    m_layoutValid = true;
    m_layoutWidth = width();
    // m_recorder receives every new layout together with the horizontal logical dpi.
    m_recorder.record(m_layout, logicalDpiX());

    // For example, a 200-pixel text in a 120-pixel control scrolls from 0 to 80. With a 15-pixel
    // base line, a page step is 105.
    const int maximum = std::max(0, m_layout.height - height());
    m_scrollBar->setRange(0, maximum);
    // A page is the visible height less one base line, so that paging keeps a line of
    // context and the thumb shows how much of the text is visible; a line step is 1 pixel.
    m_scrollBar->setPageStep(std::max(m_baseLine, height() - m_baseLine));
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setGeometry(width() - m_scrollBar->sizeHint().width(), 0, m_scrollBar->sizeHint().width(), height());
    m_scrollBar->setVisible(needsBar);
}

const MarkupLayout& CNewHtmlCtrl::layout()
{
    ensureLayout();
    return m_layout;
}

int CNewHtmlCtrl::measure()
{
    // Measures at the width less room for a scroll bar (18 pixels at 96 dpi, scaled by
    // markupScale). The cached layout and the bar stay unchanged.
    return measure(width() - markupScale(ScrollBarRoom, markupDpi(this)));
}

int CNewHtmlCtrl::measure(int width)
{
    return runLayout(width).height;
}

int CNewHtmlCtrl::contentHeight()
{
    ensureLayout();
    return m_layout.height;
}

int CNewHtmlCtrl::scrollPosition()
{
    // ensureLayout runs first, so the range and value match the current width.
    ensureLayout();
    return m_scrollBar->value();
}

int CNewHtmlCtrl::scrollMaximum()
{
    ensureLayout();
    return m_scrollBar->maximum();
}

void CNewHtmlCtrl::setScrollPosition(int position)
{
    ensureLayout();
    m_scrollBar->setValue(position); // QScrollBar clamps to its range
}

QSize CNewHtmlCtrl::sizeHint() const
{
    return QSize(markupScale(300, markupDpi(this)), markupScale(120, markupDpi(this)));
}

QSize CNewHtmlCtrl::minimumSizeHint() const
{
    return QSize(markupScale(40, markupDpi(this)), markupScale(20, markupDpi(this)));
}

void CNewHtmlCtrl::paintEvent(QPaintEvent*)
{
    ensureLayout();
    QPainter painter(this);
    painter.fillRect(rect(), Theme::groundOnScreen(m_background));
    painter.setClipRect(rect());
    // Content is shifted up by the scroll value.
    paintMarkup(painter, m_layout, fonts(), m_images, QPoint(0, -m_scrollBar->value()), markupDpi(this));
}

void CNewHtmlCtrl::resizeEvent(QResizeEvent*)
{
    // Lays out at once so that the bar's range and position follow the new size before the next
    // paint.
    m_layoutValid = false;
    ensureLayout();
}

void CNewHtmlCtrl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        invalidate();
    QWidget::changeEvent(event);
}

QPoint CNewHtmlCtrl::toContent(const QPoint& pos) const
{
    return QPoint(pos.x(), pos.y() + m_scrollBar->value());
}

int CNewHtmlCtrl::areaAt(const QPoint& contentPos) const
{
    // Areas are checked in order and the first hit wins. The scan stops at the first empty
    // rectangle, so no area after it can be hit.
    for (size_t i = 0; i < m_layout.areas.size(); ++i) {
        const MarkupRect& r = m_layout.areas[i].rect;
        if (r.isEmpty())
            break;
        if (r.contains(contentPos.x(), contentPos.y()))
            return static_cast<int>(i);
    }
    return -1;
}

void CNewHtmlCtrl::activateArea(int index)
{
    const MarkupArea& area = m_layout.areas[static_cast<size_t>(index)];
    const QString target = QString::fromUtf8(area.target.data(), static_cast<qsizetype>(area.target.size()));
    switch (area.kind) {
    case MarkupAreaKind::WebLink: {
        const QUrl url = DesktopLinks::webUrl(target);
        // An invalid web address opens nothing and emits nothing.
        if (!url.isValid())
            break;
        urlOpener()(url);
        emit linkActivated(url);
        break;
    }
    case MarkupAreaKind::MailLink: {
        const QUrl url = DesktopLinks::mailUrl(target);
        urlOpener()(url);
        emit linkActivated(url);
        break;
    }
    case MarkupAreaKind::Button: {
        // The button's ordinal counts only Button areas before it. For areas WebLink, Button,
        // Link, Button, index 3 gives ordinal 1.
        int ordinal = 0;
        for (int i = 0; i < index; ++i) {
            if (m_layout.areas[static_cast<size_t>(i)].kind == MarkupAreaKind::Button)
                ++ordinal;
        }
        m_lastButton = ordinal;
        emit clicked();
        break;
    }
    case MarkupAreaKind::Link:
        break;
    }
}

void CNewHtmlCtrl::mousePressEvent(QMouseEvent* event)
{
    // ensureLayout runs first, so hit tests use the areas for the current width.
    ensureLayout();
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint pos = toContent(event->position().toPoint());
    const int area = areaAt(pos);
    if (area >= 0) {
        activateArea(area);
        return;
    }
    // A click outside every area clears the last button index.
    m_lastButton = -1;
    if (!m_selectionEnabled) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_dragStart = pos;
    // Starting a drag drops any previous selection and reports the change once.
    if (!m_selection.empty()) {
        m_selection.clear();
        m_selectedText.clear();
        invalidate();
        emit selectionChanged();
    }
}

void CNewHtmlCtrl::mouseMoveEvent(QMouseEvent* event)
{
    ensureLayout();
    const QPoint pos = toContent(event->position().toPoint());
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        // The word selection is recomputed from the drag start to the pointer on every move and
        // applied only when it differs.
        std::vector<int> selection = wordsInDrag(m_layout, m_dragStart.x(), m_dragStart.y(), pos.x(), pos.y());
        if (selection != m_selection) {
            m_selection = std::move(selection);
            m_selectedText = QString::fromUtf8(::selectedText(m_layout, m_selection).c_str());
            invalidate();
            emit selectionChanged();
        }
        return;
    }
    const int area = areaAt(pos);
    // The hand cursor shows only over areas whose index is below RichTextMaxAutoLinks.
    if (area >= 0 && area < RichTextMaxAutoLinks)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CNewHtmlCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    // Ignored so that the release also reaches the parent widget.
    event->ignore();
}

void CNewHtmlCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_selectionEnabled) {
        event->ignore();
        return;
    }
    QMenu menu(this);
    QAction* copy = menu.addAction(uiText("Text kopieren"));
    copy->setData(CopyTextCommand);
    copy->setEnabled(!m_selectedText.isEmpty());
    if (menu.exec(event->globalPos()) == copy)
        copySelection();
}

void CNewHtmlCtrl::keyPressEvent(QKeyEvent* event)
{
    // The copy shortcut is taken only while word selection is enabled; otherwise it falls through
    // to the other keys.
    if (m_selectionEnabled && event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        // A single step is one pixel, and a page step is as set in ensureLayout.
        m_scrollBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Down:
        m_scrollBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    case Qt::Key_PageUp:
        m_scrollBar->triggerAction(QAbstractSlider::SliderPageStepSub);
        return;
    case Qt::Key_PageDown:
        m_scrollBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CNewHtmlCtrl::wheelEvent(QWheelEvent* event)
{
    // With nothing to scroll, the event goes to the parent.
    if (m_scrollBar->maximum() == 0) {
        event->ignore();
        return;
    }
    // Three base lines per notch, as text views scroll everywhere.
    const int steps = event->angleDelta().y() / 120;
    // Whole notches scroll three base lines each, so 120 with a 15-pixel base line gives 45
    // pixels. Other deltas move a quarter of their value, so 60 gives 15.
    const int delta = event->angleDelta().y() % 120 == 0 ? steps * 3 * m_baseLine : event->angleDelta().y() / 4;
    // A positive delta scrolls up, and setValue clamps the result to the range.
    m_scrollBar->setValue(m_scrollBar->value() - delta);
}
