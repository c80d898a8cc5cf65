/*
 * Budget options in two pairs of radio buttons, each pair in its own titled box with its own
 * QButtonGroup, so exactly one choice per pair is checked. The constructor reads the two flags
 * from a CStammdaten and checks the matching buttons. accept writes both flags back through a new
 * CStammdaten before it closes. run shows the dialog modally and answers whether it was accepted.
 */
#include "ui/dialogs/OptionBudgetDlg.h"

#include "store/Stammdaten.h"
#include "ui/UiText.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// String-table ids for the four radio-button texts.
constexpr int EditBudgetId = 4288;
constexpr int ShowBookingsId = 4289;
constexpr int AllCategoriesId = 4296;
constexpr int OnlyWithBudgetId = 4297;

// A titled box with two choices that exclude each other.
QGroupBox* choiceBox(const QString& title, QRadioButton* first, QRadioButton* second, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    // The group is a child of the box, so the two buttons exclude each other only within their own
    // pair.
    auto* group = new QButtonGroup(box);
    for (QRadioButton* button : {first, second}) {
        group->addButton(button);
        layout->addWidget(button);
    }
    return box;
}

} // namespace

COptionBudgetDlg::COptionBudgetDlg(QWidget* parent)
    : QDialog(parent), m_editBudget(new QRadioButton(plainText(idText(EditBudgetId)), this)),
      m_showBookings(new QRadioButton(plainText(idText(ShowBookingsId)), this)),
      m_all(new QRadioButton(plainText(idText(AllCategoriesId)), this)),
      m_onlyWithBudget(new QRadioButton(plainText(idText(OnlyWithBudgetId)), this))
{
    setObjectName(QStringLiteral("budgetOptionsDialog"));
    setWindowTitle(uiText("Optionen Budget"));
    m_editBudget->setObjectName(QStringLiteral("editBudgetRadio"));
    m_showBookings->setObjectName(QStringLiteral("showBookingsRadio"));
    m_all->setObjectName(QStringLiteral("allCategoriesRadio"));
    m_onlyWithBudget->setObjectName(QStringLiteral("onlyWithBudgetRadio"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choiceBox(uiText("Beim Doppelklick auf eine Rubrik:"), m_editBudget, m_showBookings, this));
    layout->addWidget(choiceBox(uiText("Welche Rubriken sollen angezeigt werden?"), m_all, m_onlyWithBudget, this));
    addOkCancel(this, layout);

    // A true GetBudgetDblclk checks "show bookings" and a true GetNurMitBudget checks "only with
    // budget"; false checks the other button of the pair.
    const CStammdaten settings;
    (settings.GetBudgetDblclk() ? m_showBookings : m_editBudget)->setChecked(true);
    (settings.GetNurMitBudget() ? m_onlyWithBudget : m_all)->setChecked(true);
    setMinimumWidth(360);
}

bool COptionBudgetDlg::run(QWidget* parent)
{
    COptionBudgetDlg dialog(parent);
    // The settings are already written by accept by the time exec returns, so true means they were
    // saved.
    return dialog.exec() == QDialog::Accepted;
}

void COptionBudgetDlg::accept()
{
    CStammdaten settings;
    // Each flag is stored as whether the second choice of its pair is checked.
    settings.SetBudgetDblclk(m_showBookings->isChecked());
    settings.SetNurMitBudget(m_onlyWithBudget->isChecked());
    QDialog::accept();
}
