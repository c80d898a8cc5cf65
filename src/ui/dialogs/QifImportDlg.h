#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QifImport;

// The question before a QIF file moves into the book: what the import will create (accounts,
// categories, persons, bookings) and what it passes over, with the choice to make payees
// persons. OK writes everything (all or nothing) and shows the result; Cancel writes nothing.
class CQifImportDlg : public QDialog
{
    Q_OBJECT

public:
    // The file has been read without errors (see run()).
    CQifImportDlg(const QString& path, std::unique_ptr<QifImport> import, QWidget* parent = nullptr);
    ~CQifImportDlg() override;

    // The whole command: choose a file, read it (errors are shown and end here), ask, write.
    // Answers whether the book changed.
    static bool run(QWidget* parent);

    void accept() override;

private:
    void replan();

    QString m_path;
    std::unique_ptr<QifImport> m_import;
    QLabel* m_summary;
    QCheckBox* m_payeesAsPersons;
};
