/*
 * Compound input widgets: a date field and an amount field, each a line edit paired with a picker
 * button, plus a symbol chooser and a flat link-styled button. The date and amount fields install
 * an event filter on their own edit, so F4 or Alt+Down opens the picker as the button does. A
 * successful pick is written back through the field's setter; the edit then gets the focus with
 * its text selected, and a signal reports the change. Text passes through toAnsi and fromAnsi on
 * its way to and from the date and amount formatting functions.
 */
#include "ui/controls/PickerFields.h"

#include "ui/CommandIcons.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/UniSymbolWaehlenDlg.h"
#include "ui/Theme.h"
#include "ui/UiText.h"
#include "ui/dialogs/UniKalenderDlg.h"
#include "ui/dialogs/UniRechnerDlg.h"
#include "base/Amount.h"
#include "base/DateFormat.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace {

// These command numbers are used only to look up the buttons' icons.
constexpr int kCalendarCommand = 32806;
constexpr int kCalculatorCommand = 32808;

bool isPickerKey(const QKeyEvent* key)
{
    // Down opens a picker only with Alt held; plain Down reaches the edit as usual.
    return key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier));
}

QToolButton* makePickerButton(QWidget* parent, int command, const QString& fallback, const QString& tip)
{
    auto* button = new QToolButton(parent);
    const QIcon icon = CommandIcons::icon(command);
    // The button shows the fallback text when no icon exists for the command.
    if (icon.isNull()) {
        button->setText(fallback);
    } else {
        button->setIcon(icon);
    }
    button->setToolTip(tip + QStringLiteral(" (F4)"));
    // The button takes no focus, so Tab moves between edits; the keyboard reaches the picker
    // through F4 instead.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    return button;
}

} // namespace

LinkButton::LinkButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    // The link colour is read once here, so a later theme change does not reach buttons that
    // already exist.
    const QString colour = Theme::colour(Theme::LinkText).name();
    setStyleSheet(QStringLiteral("QPushButton { color: %1; text-decoration: underline; border: none;"
                                 " padding: 2px 2px; text-align: left; background: transparent; }"
                                 "QPushButton:focus { outline: 1px dotted %1; }")
                      .arg(colour));
}

DateField::DateField(QWidget* parent) : QWidget(parent), m_edit(new QLineEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_edit->setObjectName(QStringLiteral("dateEdit"));
    m_edit->setMaxLength(20);
    m_edit->installEventFilter(this);
    m_button = makePickerButton(this, kCalendarCommand, QStringLiteral("..."), uiText("Kalender"));
    m_button->setObjectName(QStringLiteral("calendarButton"));
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // Focusing the compound widget hands the focus to its edit.
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &DateField::pickDate);
    const QFontMetrics metrics(m_edit->font());
    // The edit is kept wide enough for "00.00.00000" plus 12 pixels of frame and padding.
    m_edit->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("00.00.00000")) + 12);
}

Date DateField::date() const
{
    // Surrounding spaces are trimmed before the text is parsed.
    return ReadDate(toAnsi(m_edit->text().trimmed()));
}

void DateField::setDate(const Date& date)
{
    m_edit->setText(fromAnsi(FormatDate(date)));
}

bool DateField::pickDate()
{
    // The calendar opens on whatever date the text currently holds. If no day is picked, the text
    // stays as it was.
    Date date = this->date();
    if (!PickDate(date, this)) {
        return false;
    }
    setDate(date);
    m_edit->setFocus();
    m_edit->selectAll();
    emit datePicked();
    return true;
}

bool DateField::eventFilter(QObject* watched, QEvent* event)
{
    // The key is consumed, so the edit itself never sees F4 or Alt+Down.
    if (watched == m_edit && event->type() == QEvent::KeyPress && isPickerKey(static_cast<QKeyEvent*>(event))) {
        pickDate();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

AmountField::AmountField(QWidget* parent) : QWidget(parent), m_edit(new QLineEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_edit->setObjectName(QStringLiteral("amountEdit"));
    m_edit->setAlignment(Qt::AlignRight);
    m_edit->installEventFilter(this);
    m_button = makePickerButton(this, kCalculatorCommand, QStringLiteral("="), uiText("Rechner"));
    m_button->setObjectName(QStringLiteral("calculatorButton"));
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &AmountField::openCalculator);
    connect(m_edit, &QLineEdit::editingFinished, this, &AmountField::editingFinished);
}

bool AmountField::amount(int32_t& cents) const
{
    // The decimal separator is read from the current amount format on each call, so a format
    // change applies at once.
    return ReadAmount(toAnsi(m_edit->text()), GetAmountFormat().decimalSeparator, cents);
}

void AmountField::setAmount(int32_t cents)
{
    m_edit->setText(fromAnsi(formatAmountPlain(cents, GetAmountFormat().decimalSeparator)));
}

bool AmountField::openCalculator()
{
    // The current amount is not passed to the calculator; cents starts at 0 and is used only if
    // the calculator succeeds.
    int32_t cents = 0;
    if (!OpenCalculator(this, cents)) {
        return false;
    }
    setAmount(cents);
    m_edit->setFocus();
    m_edit->selectAll();
    emit calculated();
    return true;
}

bool AmountField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress && isPickerKey(static_cast<QKeyEvent*>(event))) {
        openCalculator();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

SymbolField::SymbolField(QWidget* parent) : QWidget(parent), m_picture(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picture->setObjectName(QStringLiteral("symbolPicture"));
    // The picture label is 4 pixels larger than a symbol in each direction, so the pixmap sits
    // centred with a margin.
    m_picture->setFixedSize(SymbolStrip::Size + 4, SymbolStrip::Size + 4);
    m_picture->setAlignment(Qt::AlignCenter);
    auto* choose = new QPushButton(uiText("Symbol wählen..."), this);
    choose->setObjectName(QStringLiteral("chooseSymbolButton"));
    choose->setAutoDefault(false);
    m_remove = new QPushButton(uiText("Entfernen"), this);
    m_remove->setObjectName(QStringLiteral("removeSymbolButton"));
    m_remove->setAutoDefault(false);
    layout->addWidget(m_picture);
    layout->addWidget(choose);
    layout->addWidget(m_remove);
    layout->addStretch(1);
    connect(choose, &QPushButton::clicked, this, &SymbolField::pickSymbol);
    connect(m_remove, &QPushButton::clicked, this, [this] { setSymbol(-1); });
    // Starting with -1 leaves the picture empty and the remove button disabled.
    setSymbol(-1);
}

void SymbolField::setSymbol(int symbol)
{
    m_symbol = symbol;
    const QIcon icon = SymbolStrip::icon(symbol);
    // An unknown symbol or -1 gives a null icon, which clears the picture.
    m_picture->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(SymbolStrip::Size, SymbolStrip::Size));
    m_remove->setEnabled(symbol >= 0);
}

bool SymbolField::pickSymbol()
{
    // The picker starts from the current symbol; cancelling leaves it unchanged.
    int symbol = m_symbol;
    if (!PickSymbol(symbol, this)) {
        return false;
    }
    setSymbol(symbol);
    return true;
}

QString idTextOr(int id, const char* german)
{
    const QString text = idText(id);
    // An empty table text counts as missing, so the translated German text is used instead.
    return text.isEmpty() ? uiText(german) : text;
}
