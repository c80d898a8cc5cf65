/*
 * A message box in the program's own look. The text goes in a markup view at the top, and the
 * buttons sit right-aligned in a band below it. The constructor sizes the view to its text and
 * sets the dialog's fixed size, and buildButtons() then places the buttons under the band and may
 * widen the box. The static ShowMessage and ShowChoice functions record the text and style they
 * were given. They then either take a queued test answer or run the box modally and return the
 * result of the pressed button.
 */
#include "ui/dialogs/UniBoxDlg.h"

#include "base/StringTable.h"
#include "ui/Theme.h"
#include "ui/UiText.h"
#include "ui/controls/MarkupRenderer.h"
#include "ui/controls/NewHtmlCtrl.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>

// A shared FIFO of test answers. Each Show call takes from the front before it would open a box.
std::deque<int> CUniBoxDlg::s_answers;
std::string CUniBoxDlg::s_lastText;
unsigned CUniBoxDlg::s_lastStyle = 0;

// Uses the button layout that the style describes, at the standard width.
CUniBoxDlg::CUniBoxDlg(const std::string& ansiText, unsigned style, QWidget* parent)
    : CUniBoxDlg(ansiText, describeMessageBox(style), BoxWidth, parent)
{
}

CUniBoxDlg::CUniBoxDlg(const std::string& ansiText, const MessageBoxLayout& layout, int boxWidth, QWidget* parent)
    : QDialog(parent), m_layout(layout)
{
    setObjectName(QStringLiteral("messageBox"));
    setWindowTitle(uiText("Hinweis"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // All sizes are given at 96 dpi and scaled through px() to the widget's dpi.
    const int dpi = markupDpi(this);
    const auto px = [dpi](int v) { return markupScale(v, dpi); };

    m_view = new CNewHtmlCtrl(this);
    m_view->setObjectName(QStringLiteral("messageView"));
    m_view->setBackgroundColour(Theme::groundOnScreen(Qt::white));
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setMarkup(messageBoxViewText(ansiText, m_layout.image));

    const int width = px(boxWidth);
    int viewHeight = px(ViewHeight);
    m_view->setGeometry(px(ViewLeft), px(ViewTop), width - 2 * px(ViewLeft), viewHeight);

    // The view asks its markup for the height it needs, and at least MinTextHeight is used.
    // Example at 96 dpi: the view starts at 64; a text that measures 180 gives growth 180 - 64 =
    // 116, so the view becomes 180 tall.
    const int needed = std::max(px(MinTextHeight), m_view->measure());
    if (viewHeight < needed) {
        m_growth = needed - viewHeight;
        // Very long texts make the box only so tall; the view scrolls for the rest.
        if (m_growth > px(MaxGrowth))
            m_growth = px(CappedGrowth);
        viewHeight += m_growth;
        m_view->setGeometry(px(ViewLeft), px(ViewTop), width - 2 * px(ViewLeft), viewHeight);
    }
    // The grey band starts 12 scaled pixels below the view, and the dialog ends BandHeight below
    // that. buildButtons and paintEvent both rely on m_bandTop.
    m_bandTop = px(ViewTop) + viewHeight + px(12);
    const int height = m_bandTop + px(BandHeight);
    setFixedSize(width, height);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::groundOnScreen(Qt::white));
    setPalette(pal);
    setAutoFillBackground(true);
    buildButtons();
}

void CUniBoxDlg::buildButtons()
{
    const int dpi = markupDpi(this);
    const auto px = [dpi](int v) { return markupScale(v, dpi); };

    // There is one push button per layout entry, in layout order, which is also their
    // left-to-right order on screen.
    for (const MessageButton& buttonDef : m_layout.buttons) {
        auto* button = new QPushButton(this);
        // A nonzero textId takes the string-table text as plain text. Otherwise the button shows
        // the translated fixed text.
        const QString text =
            buttonDef.textId != 0 ? plainText(LoadText(buttonDef.textId)) : fromAnsi(Translate(buttonDef.fixedText));
        button->setText(text);
        button->setObjectName(QStringLiteral("button%1").arg(buttonDef.controlId));
        button->setAutoDefault(false);
        const int result = buttonDef.result;
        // Each button ends the dialog with its own result code, so exec() returns that code.
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        m_buttons.push_back(button);
    }
    // All buttons as wide as the first; translated texts may need more room.
    int buttonWidth = px(ButtonMinWidth);
    for (QPushButton* button : m_buttons)
        buttonWidth = std::max(buttonWidth, button->fontMetrics().horizontalAdvance(button->text()) + px(24));
    // Buttons that need more room than the box has widen the box.
    const int buttonCount = static_cast<int>(m_buttons.size());
    // With n buttons there are n gaps between and around them plus one more. Example: 3 buttons 90
    // wide need 3*90 + 4*10 = 310, which fits in 440, so the box is not widened.
    const int needed = buttonCount * buttonWidth + (buttonCount + 1) * px(ButtonGap);
    if (needed > width()) {
        setFixedSize(needed, height());
        m_view->setGeometry(m_view->x(), m_view->y(), needed - 2 * px(ViewLeft), m_view->height());
    }
    // The button height is at least ButtonHeight, more if the style's size hint asks for it. The
    // buttons are centred vertically in the band.
    const int buttonHeight = std::max(px(ButtonHeight), m_buttons.front()->sizeHint().height());
    const int y = m_bandTop + (px(BandHeight) - buttonHeight) / 2;
    // The start x leaves one gap at the right edge. With the 3-button example in a 440 box: 440 -
    // 10 - 270 - 20 = 140, and the buttons then sit at 140, 240 and 340.
    int x = width() - px(ButtonGap) - static_cast<int>(m_buttons.size()) * buttonWidth -
            (static_cast<int>(m_buttons.size()) - 1) * px(ButtonGap);
    for (QPushButton* button : m_buttons) {
        button->setGeometry(x, y, buttonWidth, buttonHeight);
        x += buttonWidth + px(ButtonGap);
    }
    // The default button also takes the focus, because autoDefault is off on every button.
    QPushButton* def = defaultButton();
    def->setDefault(true);
    def->setFocus();
}

QPushButton* CUniBoxDlg::defaultButton() const
{
    // An index outside the buttons falls back to the first button.
    return m_buttons.value(m_layout.defaultIndex, m_buttons.front());
}

void CUniBoxDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The focus is set again after showing, since showing the dialog can move it elsewhere.
    defaultButton()->setFocus();
}

void CUniBoxDlg::reject()
{
    // Escape and the close button return the layout's escape result rather than QDialog::Rejected.
    done(m_layout.escapeResult);
}

void CUniBoxDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole box is filled white first. The band below m_bandTop is then filled light grey,
    // with a darker separating line along its top.
    painter.fillRect(rect(), Theme::groundOnScreen(Qt::white));
    painter.fillRect(QRect(0, m_bandTop, width(), height() - m_bandTop), Theme::groundOnScreen(QColor(240, 240, 240)));
    painter.setPen(Theme::onScreen(QColor(223, 223, 223), Theme::Role::Line));
    painter.drawLine(0, m_bandTop, width(), m_bandTop);
}

int CUniBoxDlg::ShowMessage(const std::string& ansiText, unsigned style, QWidget* parent)
{
    // The text and style are recorded before the queue is checked, so tests can inspect them even
    // when no box is shown.
    s_lastText = ansiText;
    s_lastStyle = style;
    if (!s_answers.empty()) {
        const int answer = s_answers.front();
        s_answers.pop_front();
        return answer;
    }
    // Without a parent, the box is centred over whatever window is active.
    if (!parent)
        parent = QApplication::activeWindow();
    CUniBoxDlg box(ansiText, style, parent);
    return box.exec();
}

int CUniBoxDlg::ShowChoice(const std::string& ansiText, unsigned style, const std::vector<int>& buttonTextIds,
                           int defaultIndex, QWidget* parent)
{
    MessageBoxLayout layout = describeMessageBox(style);
    // The style's own buttons are dropped, and the style then only supplies the icon and the other
    // layout settings.
    layout.buttons.clear();
    for (size_t i = 0; i < buttonTextIds.size(); ++i) {
        // Button i gets control id 49159 + i and no fixed text, and its result is its index i.
        layout.buttons.push_back(MessageButton{49159 + static_cast<int>(i), buttonTextIds[i], "", static_cast<int>(i)});
    }
    // With no button texts, the call becomes a plain ShowMessage with the style's own buttons and
    // result codes.
    if (layout.buttons.empty()) {
        return ShowMessage(ansiText, style, parent);
    }
    const int count = static_cast<int>(layout.buttons.size());
    // An out-of-range default index falls back to the first button.
    layout.defaultIndex = defaultIndex >= 0 && defaultIndex < count ? defaultIndex : 0;
    // Escape answers the index of the last button, as the header promises.
    layout.escapeResult = count - 1;
    s_lastText = ansiText;
    s_lastStyle = style;
    if (!s_answers.empty()) {
        const int answer = s_answers.front();
        s_answers.pop_front();
        return answer;
    }
    if (!parent)
        parent = QApplication::activeWindow();
    CUniBoxDlg box(ansiText, layout, ChoiceBoxWidth, parent);
    return box.exec();
}

int CUniBoxDlg::ShowMessageId(int stringId, unsigned style, QWidget* parent)
{
    // The string-table text is loaded here and then treated exactly like ShowMessage's text, test
    // queue included.
    return ShowMessage(LoadText(stringId), style, parent);
}

// Answers are taken in the order they are queued, one for each Show call. clearAnswers discards
// any left over.
void CUniBoxDlg::setNextAnswer(int answer)
{
    s_answers.push_back(answer);
}

void CUniBoxDlg::clearAnswers()
{
    s_answers.clear();
}

std::string CUniBoxDlg::lastText()
{
    return s_lastText;
}

unsigned CUniBoxDlg::lastStyle()
{
    return s_lastStyle;
}
