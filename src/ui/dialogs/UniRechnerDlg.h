#pragma once

#include "ledger/Calculator.h"

#include <QDialog>
#include <QWidget>

#include <cstdint>

class QPushButton;

// The calculator's digit display: black cells of 12 pixels, right-aligned, a sunken
// one-pixel frame. Characters other than digits, ":", "." and "-" show as blank cells.
class CDisplayCtrl : public QWidget
{
    Q_OBJECT

public:
    explicit CDisplayCtrl(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setRightAligned(bool on) { m_rightAligned = on; }
    QSize sizeHint() const override { return {232, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_rightAligned = false;
    int m_cells = -1; // computed once at the first paint
};

// The pocket calculator (dialog "Rechner") behind the calculator buttons of the amount
// fields. The keys and the typing go to Calculator; the dialog shows its display.
class CUniRechnerDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CUniRechnerDlg(QWidget* parent = nullptr);

    // The result in hundredths after OK.
    int32_t result() const { return m_result; }
    QString displayText() const;
    // Runs a button command (49323.. as on the buttons, 1 for "=").
    void runCommand(int command);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    void refresh();

    Calculator m_calculator;
    CDisplayCtrl* m_display;
    int32_t m_result = 0;
};

// Opens the calculator; true with the result in cents when it was closed with OK. It
// always starts at "0".
bool OpenCalculator(QWidget* parent, int32_t& cents);
