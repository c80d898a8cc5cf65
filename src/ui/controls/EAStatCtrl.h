#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

// The income/expense panel at the top of the navigation bar: three horizontal bars
// (income, expense, balance) under a title and subtitle, a legend of up to two coloured
// boxes, or a plain text panel. Views fill it when they fill their data, so it always
// describes the view shown. Setting anything repaints at once.
class CEAStatCtrl : public QWidget
{
    Q_OBJECT

public:
    enum class Mode
    {
        Bars = 0,
        Legend = 1,
        Text = 2,
    };

    explicit CEAStatCtrl(QWidget* parent = nullptr);

    // Bars: income and expense in cents, in 64 bits as the totals are (signs are ignored for
    // the lengths; the balance is income - expense).
    void setBars(const QString& title, const QString& subtitle, int64_t income, int64_t expense);
    void setLegend(const QString& title, const QString& subtitle, const QColor& colour1, const QString& text1,
                   const QColor& colour2 = QColor(Qt::white), const QString& text2 = QString());
    void setTextPanel(const QString& title, const QString& subtitle, const QString& text);

    // The symbol written behind the bar labels (the setting "Waehrung").
    void setCurrencySymbol(const QString& symbol);

    Mode mode() const { return m_mode; }
    QString currencySymbol() const { return m_currency; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QString text() const { return m_text; }
    int64_t income() const { return m_income; }
    int64_t expense() const { return m_expense; }

    // Bar lengths in pixels for a panel of the given width: income, expense, balance.
    struct BarLengths
    {
        int income;
        int expense;
        int balance;
    };
    static BarLengths barLengths(int width, int64_t income, int64_t expense);
    // The label of a bar: whole units and the currency symbol.
    static QString barLabel(int64_t cents, const QString& symbol);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int drawHeading(class QPainter& p, const QRect& r, int& lineHeight) const;

    Mode m_mode = Mode::Text;
    QString m_title;
    QString m_subtitle;
    QString m_text;
    int64_t m_income = 0;
    int64_t m_expense = 0;
    QColor m_legendColour1 = Qt::white;
    QColor m_legendColour2 = Qt::white;
    QString m_legendText1;
    QString m_legendText2;
    QString m_currency = QStringLiteral("EUR");
};

// The main window's one panel, offered to every view; nullptr while no main window exists.
CEAStatCtrl* GetNavigationPanel();
void setNavigationPanel(CEAStatCtrl* panel);
