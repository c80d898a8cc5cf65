#pragma once

#include "base/Date.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <cstdint>

class QToolButton;

// A text that looks and acts like a link ("Wählen...", "Monat wählen"): a flat button
// that takes the keyboard focus and reacts to Space like any button.
class LinkButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LinkButton(const QString& text, QWidget* parent = nullptr);
};

// A date field with its calendar button: the date in the user's date format, read back
// when it is needed. F4 or Alt+Down opens the calendar from the keyboard.
class DateField : public QWidget
{
    Q_OBJECT

public:
    explicit DateField(QWidget* parent = nullptr);

    // The date typed; no date when the text does not read.
    Date date() const;
    void setDate(const Date& date);
    QLineEdit* edit() const { return m_edit; }
    QToolButton* calendarButton() const { return m_button; }
    // Opens the calendar on the field's date; answers whether a day was picked.
    bool pickDate();

signals:
    void datePicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    QToolButton* m_button;
};

// An amount field with its calculator button. F4 or Alt+Down opens the calculator; its
// result replaces the amount.
class AmountField : public QWidget
{
    Q_OBJECT

public:
    explicit AmountField(QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QToolButton* calculatorButton() const { return m_button; }
    QString text() const { return m_edit->text(); }
    void setText(const QString& text) { m_edit->setText(text); }
    // Reads the amount with the current decimal separator; false when it does not read.
    bool amount(int32_t& cents) const;
    void setAmount(int32_t cents);
    bool openCalculator();

signals:
    // The calculator replaced the text.
    void calculated();
    void editingFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    QToolButton* m_button;
};

class QLabel;

// The symbol of an account, category or person: its picture, "Symbol wählen..." (the
// symbol picker) and "Entfernen" (no symbol, -1).
class SymbolField : public QWidget
{
    Q_OBJECT

public:
    explicit SymbolField(QWidget* parent = nullptr);
    int symbol() const { return m_symbol; }
    void setSymbol(int symbol);
    bool pickSymbol();

private:
    QLabel* m_picture;
    QPushButton* m_remove;
    int m_symbol = -1;
};

// The string-table text with this id, or the German fallback while the table lacks it.
QString idTextOr(int id, const char* german);
