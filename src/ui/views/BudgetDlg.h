#pragma once

#include "ledger/BudgetModel.h"
#include "ledger/MasterDataMaintenance.h"
#include "ui/CsvExportSupport.h"

#include <QWidget>
#include <array>
#include <functional>

class CButtonBar;
class CHtmlTextCtrl;
class CNewListCtrl3;
class QLabel;
class QMenu;
class QToolButton;

// The budget view ("Budgetauswertung"): for the current period every expense category
// with its planned budget, the spending and the remainder, sum rows for main categories
// with subcategories, the totals in the status bar and the budget chart in the
// navigation panel. The rows come from BudgetModel; the view runs the commands: edit a
// budget, show a row's bookings (as a search of the booking list), the options, the
// category maintenance, the period.
class CBudgetDlg : public QWidget, public ExportableView, private MasterDataHost
{
    Q_OBJECT

public:
    // The list as shown, for the CSV export.
    bool csvExportTable(CsvTable& table, CsvExportKind& kind) const override;
    explicit CBudgetDlg(QWidget* parent = nullptr);
    ~CBudgetDlg() override;

    BudgetModel& model() { return m_model; }
    CNewListCtrl3* list() const { return m_list; }

    // Whether the main window can run print (32818) and CSV export (32823); until it
    // says so they show as disabled.
    using CommandAvailability = std::function<bool(int)>;
    static void setOutsideCommandAvailability(CommandAvailability available);

    // 32847 budget, 32849 bookings, 32853 only with budget, 32937 options, 32845/32857/
    // 32859 new/edit/delete category, 32796 period; others go to the main window.
    Q_INVOKABLE bool handleCommand(int command);
    Q_INVOKABLE bool isCommandEnabled(int command) const;

    // Reads the book again and selects the row with this item data.
    void refill(uint32_t selectItem = BudgetModel::NoSelection);

signals:
    void commandRequested(int command);

private:
    void buildControls();
    void showRows(uint32_t selectItem);
    void updateTexts();
    void showContextMenu(const QPoint& pos);
    int currentRow() const;
    uint32_t currentItem() const;

    void editBudget();
    void showBookings();
    void toggleOnlyWithBudget();
    void options();
    void newCategory();
    void editCategory();
    void deleteCategory();
    void choosePeriod();
    void stepPeriod(bool forward);
    bool chooseReplacement(uint32_t categoryId, uint32_t& replacementId) override;

    BudgetModel m_model;
    CButtonBar* m_buttons = nullptr;
    CHtmlTextCtrl* m_header = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    CNewListCtrl3* m_list = nullptr;
    std::array<QLabel*, 3> m_status{};
};
