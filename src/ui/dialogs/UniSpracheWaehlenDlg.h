#pragma once

#include <QDialog>

class QListWidget;

// The language and date-format choice of the workplace. On OK the chosen numbers are
// stored as "Language" and "DateFormat" in the user's profile and the language is loaded
// again; changed() then tells whether the program must reload its texts.
class CUniSpracheWaehlenDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CUniSpracheWaehlenDlg(QWidget* parent = nullptr);

    int selectedLanguage() const;
    int selectedDateFormat() const;
    void selectLanguage(int language);
    void selectDateFormat(int format);
    bool changed() const { return m_changed; }

    QListWidget* languageList() const { return m_languages; }
    QListWidget* dateFormatList() const { return m_formats; }

public slots:
    void accept() override;

private:
    QListWidget* m_languages = nullptr;
    QListWidget* m_formats = nullptr;
    bool m_changed = false;
};
