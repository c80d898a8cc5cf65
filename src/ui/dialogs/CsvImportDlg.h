#pragma once

#include "banking/BankingKonto.h"
#include "banking/StatementFile.h"
#include "banking/csvimport/CsvImport.h"

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "Umsätze importieren" for a CSV bank account: the user picks a bank's file, the dialog
// proposes the mapping (recognition, or the profile kept for files with the same column
// names), shows the file's first lines with each column's role and a preview of the
// turnovers read with the mapping, and lets the user correct separator, encoding, first data
// line, date and decimal forms, marks and every column's role. "Importieren" keeps the
// mapping in the account (and as a profile under the account's name) and imports the file;
// the core shows the outcome. The dialog owns no data beyond the file's bytes and the mapping.
class CUniCsvImportDlg : public QDialog
{
    Q_OBJECT

public:
    // account must outlive the dialog; it is written when the import runs.
    CUniCsvImportDlg(CBankingKonto& account, QWidget* parent = nullptr);

    // Opens a file without the file dialog (tests, and a path given by the caller).
    bool openFile(const QString& path);
    const CsvImportSettings& settings() const { return m_settings; }
    int previewCount() const { return m_previewCount; }
    const FileImportResult& result() const { return m_result; }
    // A statement file (camt, MT940) was opened: no mapping, the statement's own preview.
    bool isStatementFile() const { return m_statement.kind != StatementFileKind::None; }

public slots:
    void accept() override;

private:
    void chooseFile();
    bool openStatement(const QString& path);
    void showMapping();
    void readMappingControls();
    void refresh();
    void setRole(int column, int role);
    std::vector<std::string> headerNames() const;

    CBankingKonto& m_account;
    QString m_path;
    std::string m_bytes;
    CsvText::Decoded m_file;
    CsvImportSettings m_settings;
    int m_previewCount = 0;
    bool m_updating = false;
    FileImportResult m_result;
    StatementFile m_statement;

    QLabel* m_fileLabel = nullptr;
    QComboBox* m_separator = nullptr;
    QComboBox* m_encoding = nullptr;
    QSpinBox* m_firstLine = nullptr;
    QComboBox* m_dateFormat = nullptr;
    QComboBox* m_decimal = nullptr;
    QLineEdit* m_debitMark = nullptr;
    QLineEdit* m_creditMark = nullptr;
    QTableWidget* m_columns = nullptr;
    QTableWidget* m_preview = nullptr;
    QLabel* m_status = nullptr;
    QCheckBox* m_saveProfile = nullptr;
    QPushButton* m_import = nullptr;
};
