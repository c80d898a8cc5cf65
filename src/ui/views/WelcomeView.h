#pragma once

#include <QWidget>

#include <vector>

class QLabel;

// The first-steps page: what the program does and the three first steps of a new book
// (accounts with their opening balances, entering or taking over bookings, online
// banking), each with links that run the command opening its dialog. The start shows it
// in place of the last view until the book holds a booking; the Hilfe menu shows it any
// time. The page only asks the main window for commands; it changes nothing itself.
class WelcomeView : public QWidget
{
    Q_OBJECT

public:
    // The commands behind the page's links.
    static constexpr int AccountsCommand = 32790;
    static constexpr int FirstBookingCommand = 99717;
    static constexpr int BankFileCommand = 99710;
    static constexpr int QifCommand = 92150;
    static constexpr int BankAccountCommand = 99718;

    explicit WelcomeView(QWidget* parent = nullptr);

    // The link labels of the steps, top to bottom (objectNames "step1Label" ...).
    std::vector<QLabel*> stepLabels() const;

signals:
    void commandRequested(int command);
};
