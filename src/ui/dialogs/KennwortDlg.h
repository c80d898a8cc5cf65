#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Kennwort": the start-up question for the program password. OK is enabled only while
// the entry holds text; a wrong password shows string 321 and keeps the dialog open with
// the focus back in the entry. It closes with Accepted only for the right password, so a
// Rejected result means the user gave up and the program ends.
class CKennwortDlg : public QDialog
{
    Q_OBJECT

public:
    // settingsFile: the settings file holding the password (the book's when empty).
    explicit CKennwortDlg(QWidget* parent = nullptr, std::string settingsFile = {});

    QLineEdit* passwordEdit() const { return m_entry; }

public slots:
    void accept() override;

private:
    QLineEdit* m_entry;
    QPushButton* m_ok = nullptr;
    std::string m_settingsFile;
};

// "Kennwort festlegen": a new password typed twice. The two entries compare without
// regard to case; when they differ, string 320 is shown, the first entry gets the focus
// and the dialog stays open. Both entries empty is a valid answer: no password.
class CKennwortFestlegenDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CKennwortFestlegenDlg(QWidget* parent = nullptr);

    // The password typed (Windows-1252), after Accepted.
    std::string password() const;
    QLineEdit* firstEdit() const { return m_first; }
    QLineEdit* secondEdit() const { return m_second; }

public slots:
    void accept() override;

private:
    QLineEdit* m_first;
    QLineEdit* m_second;
};

// "Zurücksetzen": the two check boxes that must both be ticked before the book is reset
// ("Zaldero zurücksetzen" shows the consequences and the second box). Cancel is the
// default button. Accepted means: reset now; the dialog itself changes nothing.
class CZuruecksetzenDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CZuruecksetzenDlg(QWidget* parent = nullptr);

private:
    void updateState();

    class QCheckBox* m_first;
    class QCheckBox* m_second;
    QWidget* m_consequences;
    QPushButton* m_ok = nullptr;
};
