#pragma once

#include "banking/fints/TanSupport.h"

#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;

// "TAN erforderlich": the bank's challenge for one access, with only the formatting FinTS
// allows in its text, the bank's picture when it sent one (a photo TAN), and a masked edit
// for the TAN.
class CUniTanDlg : public QDialog
{
    Q_OBJECT

public:
    CUniTanDlg(const std::string& accountName, const TanChallenge& challenge, QWidget* parent = nullptr);
    std::string tan() const;

private:
    QLineEdit* m_tan = nullptr;
};

// "TAN-Verfahren wählen": the methods the bank allows this user; the account keeps the one
// chosen.
class CUniTanMethodDlg : public QDialog
{
    Q_OBJECT

public:
    CUniTanMethodDlg(const std::vector<TanMethod>& methods, QWidget* parent = nullptr);
    int chosenCode() const;

private:
    std::vector<TanMethod> m_methods;
    QListWidget* m_list = nullptr;
};

// The challenge text as a label shows it: the allowed formatting as rich text, everything
// else as plain text.
QString ChallengeLabelText(const std::string& challengeText);

// Asks for a TAN (empty: cancelled) and for a method (0: the bank's first). Test seams
// replace the windows.
std::string AskTan(const std::string& accountName, const TanChallenge& challenge, QWidget* parent);
int AskTanMethod(const std::vector<TanMethod>& methods, QWidget* parent);
void SetTanPrompt(std::string (*prompt)(const TanChallenge& challenge));
void SetTanMethodPrompt(int (*prompt)(const std::vector<TanMethod>& methods));
