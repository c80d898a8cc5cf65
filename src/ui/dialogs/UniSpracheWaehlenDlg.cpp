/*
 * Builds a dialog with two lists, one row per installed language and one per date format; each row
 * keeps its number in Qt::UserRole, so its visible text can come from the string table. The
 * constructor preselects the current language and date format. selectedLanguage and
 * selectedDateFormat read the numbers back and fall back to the current settings when no row is
 * current. accept writes both numbers to the program profile, calls InitLanguage, keeps its answer
 * for changed() and then closes the dialog.
 */
#include "ui/dialogs/UniSpracheWaehlenDlg.h"

#include "base/DateFormat.h"
#include "base/Language.h"
#include "base/RegistryProfile.h"
#include "base/StringTable.h"
#include "ui/UiText.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sizes the list so it shows every row without a scroll bar. Row height is the first row's size
// hint, or the font height plus 4 when that hint is 0 or less, as for an empty list. Each row also
// adds twice the spacing. Example: 3 rows of 20 pixels, spacing 2 and frame width 1 give
// 3*(20+4)+2+4 = 78.
void fitHeight(QListWidget* list)
{
    const int rows = list->count();
    const int rowHeight = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height() + 4;
    list->setFixedHeight(rows * (rowHeight + 2 * list->spacing()) + 2 * list->frameWidth() + 4);
}

} // namespace

CUniSpracheWaehlenDlg::CUniSpracheWaehlenDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("languageDialog"));
    setWindowTitle(fromAnsi(LoadText(58020)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(8);

    auto* languageLabel = new QLabel(fromAnsi(LoadText(58021)), this);
    languageLabel->setWordWrap(true);
    layout->addWidget(languageLabel);
    m_languages = new QListWidget(this);
    m_languages->setObjectName(QStringLiteral("languageList"));
    m_languages->setSpacing(2);
    for (int language : installedLanguages()) {
        // The visible name is found by offset from Language::FirstNameId. The language number
        // itself goes into UserRole, so reading the selection does not depend on row order.
        auto* item = new QListWidgetItem(fromAnsi(LoadText(Language::FirstNameId + language)), m_languages);
        item->setData(Qt::UserRole, language);
    }
    // This runs after the rows are added, because the height is computed from the row count.
    fitHeight(m_languages);
    layout->addWidget(m_languages);

    layout->addSpacing(8);
    auto* formatLabel = new QLabel(fromAnsi(LoadText(58022)), this);
    formatLabel->setWordWrap(true);
    layout->addWidget(formatLabel);
    m_formats = new QListWidget(this);
    m_formats->setObjectName(QStringLiteral("dateFormatList"));
    m_formats->setSpacing(2);
    // Format numbers run from 0 to DateFormat::Count - 1, so each row index equals its format
    // number, which selectDateFormat relies on.
    for (int format = 0; format < DateFormat::Count; ++format) {
        auto* item = new QListWidgetItem(fromAnsi(LoadText(DateFormat::FirstTextId + format)), m_formats);
        item->setData(Qt::UserRole, format);
    }
    fitHeight(m_formats);
    layout->addWidget(m_formats);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(fromAnsi(Translate("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(fromAnsi(LoadText(58023)));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addSpacing(6);
    layout->addWidget(buttons);

    // Preselection runs only after both lists are filled; the current row then matches the stored
    // settings.
    selectLanguage(GetLanguage());
    selectDateFormat(GetDateFormat());
    setMinimumWidth(440);
}

int CUniSpracheWaehlenDlg::selectedLanguage() const
{
    const QListWidgetItem* item = m_languages->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : GetLanguage();
}

int CUniSpracheWaehlenDlg::selectedDateFormat() const
{
    const QListWidgetItem* item = m_formats->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : GetDateFormat();
}

// The search goes by the stored number rather than by row, because installedLanguages need not
// yield consecutive numbers. A language not in the list selects the first row.
void CUniSpracheWaehlenDlg::selectLanguage(int language)
{
    for (int i = 0; i < m_languages->count(); ++i) {
        if (m_languages->item(i)->data(Qt::UserRole).toInt() == language) {
            m_languages->setCurrentRow(i);
            return;
        }
    }
    m_languages->setCurrentRow(0);
}

void CUniSpracheWaehlenDlg::selectDateFormat(int format)
{
    // Rows are addressed directly by format number. An out-of-range value such as -1 or Count
    // falls back to row 0.
    m_formats->setCurrentRow(format >= 0 && format < m_formats->count() ? format : 0);
}

void CUniSpracheWaehlenDlg::accept()
{
    RegistryProfile& profile = RegistryProfile::program();
    profile.writeInt(RegistryProfile::KeyLanguage, selectedLanguage());
    profile.writeInt(RegistryProfile::KeyDateFormat, selectedDateFormat());
    // The profile is written before InitLanguage is called, and InitLanguage's return value is
    // what changed() reports afterwards.
    m_changed = InitLanguage();
    QDialog::accept();
}
