#pragma once

#include <QDialog>
#include <array>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// "Einstellungen": print margins, the smallest print font, the password protection and
// whether standing orders show in advance. Nothing is written before OK; a password chosen
// through "Kennwort festlegen" is stored only then, so Cancel keeps the old one. A password
// that cannot be stored is reported and the old one stays in force.
class CEinstellungenDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CEinstellungenDlg(QWidget* parent = nullptr);

    // Test seam: the answer the next "Kennwort festlegen" gives instead of opening its
    // dialog (the password typed; nullopt = cancelled).
    static void setNextPasswordAnswer(std::optional<std::string> password);

public slots:
    void accept() override;
    void choosePassword();

private:
    void showPasswordState();

    std::array<QSpinBox*, 4> m_margins{};
    QComboBox* m_minFont;
    QLineEdit* m_passwordState;
    QCheckBox* m_dauerVorab;
    bool m_passwordSet = false;
    std::optional<std::string> m_newPassword;
};
