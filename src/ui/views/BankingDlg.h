#pragma once

#include "banking/TurnoverListModel.h"
#include "ui/CsvExportSupport.h"

#include <QWidget>
#include <cstdint>
#include <vector>

class CBitmapCombo;
class CButtonBar;
class CHtmlTextCtrl;
class CMyTabCtrl;
class CNewListCtrl3;
class QLabel;

// The online banking view ("Bankumsätze"): the new or the booked turnovers of one bank
// account or of all, the header link (fetch, or the period on the booked tab), the bank
// account chooser and the footer with sum, count and recognised count. Rows and texts come
// from TurnoverListModel; the view runs the commands: bank accounts, fetch, details,
// manual booking, rules, new rule from a turnover, automatic booking, remove/delete,
// period.
class CBankingDlg : public QWidget, public ExportableView
{
    Q_OBJECT

public:
    // The list as shown, for the CSV export.
    bool csvExportTable(CsvTable& table, CsvExportKind& kind) const override;
    explicit CBankingDlg(QWidget* parent = nullptr);

    TurnoverListModel& model() { return m_model; }
    CNewListCtrl3* list() const { return m_list; }
    // The ids of the selected rows, in list order.
    std::vector<uint32_t> selectedIds() const;

    Q_INVOKABLE bool handleCommand(int command);
    Q_INVOKABLE bool isCommandEnabled(int command) const;

    // Shows a tab (runs the recognition pass on the new tab) and refills.
    void showTab(int tab);
    // Fills list, header and footer from the model's current rows.
    void refill(bool recognize);

    // "Bankdatei importieren": reads a statement file into the bank account shown, when it
    // takes files, or else into the first bank account that does; without one it says so
    // and opens the bank accounts.
    Q_INVOKABLE void importBankFile();

signals:
    void commandRequested(int command);

private:
    void buildControls();
    void fillAccountChooser();
    void showRows();
    void updateHeaderAndFooter();
    void showContextMenu(const QPoint& pos);

    void bankAccounts();
    void fetch();
    bool fetchAccount(CBankingKonto& account);
    // "Alle Konten": the import chooser for the accounts that take files; true when one imported.
    bool importFiles();
    // Asks for the ledger account a bank account's turnovers go to and keeps it.
    bool chooseBookingAccount(uint32_t bankAccountId, uint32_t& chosen);
    void details();
    void manualBooking();
    void rules();
    void newRule();
    void autoBook();
    void removeTurnovers();
    void choosePeriod();

    TurnoverListModel m_model;
    CButtonBar* m_buttons = nullptr;
    CMyTabCtrl* m_tabs = nullptr;
    CHtmlTextCtrl* m_header = nullptr;
    CBitmapCombo* m_accounts = nullptr;
    CNewListCtrl3* m_list = nullptr;
    QLabel* m_footer = nullptr;
};
