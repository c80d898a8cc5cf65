/*
 * A pocket-calculator dialog. A grid of twenty buttons and the keyboard both turn into command
 * numbers, which runCommand maps to Calculator keys. After each command the dialog copies
 * Calculator's display string into CDisplayCtrl. CDisplayCtrl paints it as green characters in
 * fixed 12-pixel cells on black. OK takes Calculator::finish() as the result in hundredths and
 * accepts the dialog.
 */
#include "ui/dialogs/UniRechnerDlg.h"

#include "ui/Theme.h"
#include "ui/UiText.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The width of one display character cell, in pixels.
constexpr int kCellWidth = 12;
// The OK button's command. runCommand handles it itself instead of passing it to Calculator.
constexpr int kOkCommand = 49342;

// One button: its label, the command it sends, and its object name.
struct Key
{
    const char* text;
    int command;
    const char* name;
};

// Rows of five keys under the display.
const Key kKeys[4][5] = {
    {{"7", 49330, "sevenButton"},
     {"8", 49331, "eightButton"},
     {"9", 49332, "nineButton"},
     {"/", 49335, "divideButton"},
     {"C", 49339, "clearButton"}},
    {{"4", 49327, "fourButton"},
     {"5", 49328, "fiveButton"},
     {"6", 49329, "sixButton"},
     {"x", 49336, "multiplyButton"},
     {"CL", 49340, "clearAllButton"}},
    {{"1", 49324, "oneButton"},
     {"2", 49325, "twoButton"},
     {"3", 49326, "threeButton"},
     {"-", 49337, "subtractButton"},
     {"=", 1, "equalsButton"}},
    {{"%", 49333, "percentButton"},
     {"0", 49323, "zeroButton"},
     {",", 49334, "commaButton"},
     {"+", 49338, "addButton"},
     {"OK", kOkCommand, "okButton"}},
};

// The virtual-key code the calculator's key table is written in, for a Qt key.
int virtualKeyOf(const QKeyEvent* event)
{
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Digits give different codes on the keypad and on the main keys. Example: keypad 5 gives
        // 0x60 + 5 = 0x65, and the main-row 5 gives 0x35.
        return (keypad ? 0x60 : 0x30) + (key - Qt::Key_0);
    }
    switch (key) {
    // Comma and period give the same code, so either key enters the decimal separator.
    case Qt::Key_Comma:
    case Qt::Key_Period:
        return 0x6E;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Plus:
        return 0x6B;
    case Qt::Key_Minus:
        return 0x6D;
    case Qt::Key_Asterisk:
        return 0x6A;
    case Qt::Key_Slash:
        return 0x6F;
    // The left arrow and the percent key give the same code.
    case Qt::Key_Left:
    case Qt::Key_Percent:
        return 0x25;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Equal:
        return 0x3D;
    default:
        return 0;
    }
}

} // namespace

// The widget paints every pixel itself (WA_OpaquePaintEvent), so Qt skips erasing the background
// first.
CDisplayCtrl::CDisplayCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("calculatorDisplay"));
    setMinimumHeight(30);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CDisplayCtrl::setText(const QString& text)
{
    m_text = text;
    // The text is mirrored into the accessible name, so assistive tools can read the display.
    // update() schedules the repaint.
    setAccessibleName(text);
    update();
}

void CDisplayCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    // The cell count is taken from the width at the first paint only and is not recalculated on
    // later resizes. At the 232-pixel size hint it is (232 - 10) / 12 = 18 cells.
    if (m_cells < 0) {
        m_cells = std::max(0, (r.width() - 10) / kCellWidth);
    }
    QString text = m_text;
    // Right alignment pads the text with spaces on the left up to the cell count. A longer text is
    // drawn unpadded and is cut off by the clip.
    if (m_rightAligned && text.size() < m_cells) {
        text = QString(m_cells - text.size(), u' ') + text;
    }
    painter.fillRect(r, Qt::black);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(Qt::white);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    // The top and left edges are grey and the bottom and right edges white, which makes the frame
    // look sunken.
    painter.drawLine(r.topRight(), r.bottomRight());

    const QRect inner = r.adjusted(1, 1, -1, -1);
    painter.setClipRect(inner);
    QFont digits(QStringLiteral("DejaVu Sans Mono"));
    // The digit height is capped at 20 pixels. At the fixed height of 34, the inner height is 32,
    // and 32 - 6 = 26, so the cap of 20 is used.
    digits.setPixelSize(std::min(20, inner.height() - 6));
    digits.setBold(true);
    painter.setFont(digits);
    painter.setPen(QColor(120, 255, 140));
    // The run of cells is centred. With 18 padded cells in 232 pixels: (232 - 216) / 2 = 8, so the
    // first cell starts 8 pixels in.
    const int x0 = r.left() + std::max(0, (r.width() - kCellWidth * static_cast<int>(text.size())) / 2);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only the characters of the digit strip show; the rest are blank cells.
        if (!(c.isDigit() || c == u':' || c == u'.' || c == u'-')) {
            continue;
        }
        const QRect cell(x0 + kCellWidth * i, inner.top(), kCellWidth, inner.height());
        painter.drawText(cell, Qt::AlignCenter, QString(c));
    }
}

// The display is created in the initializer list, so refresh() at the end of the constructor can
// fill it.
CUniRechnerDlg::CUniRechnerDlg(QWidget* parent) : QDialog(parent), m_display(new CDisplayCtrl(this))
{
    setObjectName(QStringLiteral("calculatorDialog"));
    setWindowTitle(uiText("Rechner"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    m_display->setRightAligned(true);
    m_display->setFixedHeight(34);
    layout->addWidget(m_display);

    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    const QString normal =
        QStringLiteral("QPushButton { background: white; color: rgb(30,30,30); border: 1px solid rgb(190,190,190);"
                       " border-radius: 3px; font-size: 11pt; min-width: 40px; min-height: 34px; }"
                       "QPushButton:hover { color: rgb(0,51,153); border-color: rgb(0,51,153); }"
                       "QPushButton:pressed { background: rgb(230,236,246); }");
    const QColor pale = Theme::palette(Theme::Palette::Pale, Theme::Red);
    const QString clear =
        QStringLiteral("QPushButton { background: %1; color: rgb(30,30,30); border: 1px solid rgb(210,170,170);"
                       " border-radius: 3px; font-size: 11pt; min-width: 40px; min-height: 34px; }"
                       "QPushButton:pressed { background: rgb(245,190,190); }")
            .arg(pale.name());
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5; ++column) {
            const Key& key = kKeys[row][column];
            auto* button = new QPushButton(QString::fromLatin1(key.text), this);
            button->setObjectName(QLatin1String(key.name));
            // The buttons never take the focus, so the keyboard focus stays on the dialog and
            // typed keys reach keyPressEvent.
            button->setFocusPolicy(Qt::NoFocus);
            button->setAutoDefault(false);
            // Only the C and CL keys get the pale red style.
            const bool isClear = key.command == 49339 || key.command == 49340;
            button->setStyleSheet(isClear ? clear : normal);
            const int command = key.command;
            // Clicks pass the key's command to the same runCommand that keyboard input uses.
            connect(button, &QPushButton::clicked, this, [this, command] { runCommand(command); });
            grid->addWidget(button, row, column);
        }
    }
    layout->addLayout(grid);
    setFocusPolicy(Qt::StrongFocus);
    refresh();
}

QString CUniRechnerDlg::displayText() const
{
    return m_display->text();
}

void CUniRechnerDlg::runCommand(int command)
{
    // OK stores the finished value and shows the final display before accepting the dialog.
    if (command == kOkCommand) {
        m_result = m_calculator.finish();
        refresh();
        accept();
        return;
    }
    // A command that has no Calculator key is ignored, and the display is left as it was.
    const char key = Calculator::keyForCommand(command);
    if (key != 0) {
        m_calculator.press(key);
        refresh();
    }
}

void CUniRechnerDlg::refresh()
{
    m_display->setText(QString::fromStdString(m_calculator.display()));
}

bool CUniRechnerDlg::handleKey(QKeyEvent* event)
{
    const int command = Calculator::commandForKey(virtualKeyOf(event));
    // A key without a command is not consumed, and the caller passes it on to the normal handling.
    if (command == 0) {
        return false;
    }
    runCommand(command);
    return true;
}

void CUniRechnerDlg::keyPressEvent(QKeyEvent* event)
{
    // Every key is looked at before the dialog's own handling, so Enter means "=" here
    // and does not close the calculator.
    if (handleKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CUniRechnerDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses on any object this filter watches are handled like keys typed into the dialog;
    // all other events go on unchanged.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool OpenCalculator(QWidget* parent, int32_t& cents)
{
    // Each call creates a new dialog, and with it a new Calculator.
    CUniRechnerDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // On cancel, cents is left unchanged.
    cents = dialog.result();
    return true;
}
