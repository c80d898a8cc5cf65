/*
 * Shows every picture of the symbol strip as a large icon in a wrapping grid and lets one be
 * picked, with the index passed in preselected. Each item stores its strip index in UserRole. Its
 * caption comes from a '|'-separated name list, or else from a numbered format text. accept stores
 * the chosen row in m_chosen, and PickSymbol runs the dialog modally and copies that value back
 * only on OK.
 */
#include "ui/dialogs/UniSymbolWaehlenDlg.h"

#include "base/MessageSink.h"
#include "ui/UiText.h"
#include "ui/controls/SymbolStrip.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CUniSymbolWaehlenDlg::CUniSymbolWaehlenDlg(int symbol, QWidget* parent) : QDialog(parent), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("symbolDialog"));
    setWindowTitle(uiText("Symbol wählen"));
    auto* layout = new QVBoxLayout(this);
    m_list->setObjectName(QStringLiteral("symbolList"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(SymbolStrip::Size, SymbolStrip::Size));
    m_list->setGridSize(QSize(84, 64));
    m_list->setUniformItemSizes(true);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWrapping(true);
    m_list->setWordWrap(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    // Each picture is named for what it shows; a name missing from the list falls back
    // to its number.
    const QStringList names = plainText(idText(99780)).split(QLatin1Char('|'));
    const QString format = idText(29076);
    for (int i = 0; i < SymbolStrip::Count; ++i) {
        QString text = format;
        // For the default caption every "%d" in the format text becomes the one-based number, so
        // index 0 shows 1.
        text.replace(QLatin1String("%d"), QString::number(i + 1));
        // When the name list is shorter than the strip, or a name is blank after trimming, the
        // numbered caption stays.
        if (i < names.size() && !names[i].trimmed().isEmpty())
            text = names[i].trimmed();
        auto* item = new QListWidgetItem(SymbolStrip::icon(i), plainText(text), m_list);
        item->setData(Qt::UserRole, i);
        item->setToolTip(SymbolStrip::name(i));
    }
    // For an index outside 0..count-1 nothing is current or selected, so OK then shows the hint
    // message instead of closing.
    if (symbol >= 0 && symbol < m_list->count()) {
        m_list->setCurrentRow(symbol);
        m_list->scrollToItem(m_list->item(symbol), QAbstractItemView::EnsureVisible);
    } else {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
    }
    layout->addWidget(m_list);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(uiText("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(uiText("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CUniSymbolWaehlenDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click also goes through accept, so the same empty-selection check applies.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CUniSymbolWaehlenDlg::accept);
    layout->addWidget(buttons);
    resize(560, 420);
}

void CUniSymbolWaehlenDlg::accept()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        ShowMessageId(29077, MessageStyle::IconInformation);
        return;
    }
    // The lowest selected row is taken. In single selection mode at most one item is selected, so
    // this is that row.
    int first = m_list->row(selected.first());
    for (QListWidgetItem* item : selected) {
        first = std::min(first, m_list->row(item));
    }
    m_chosen = first;
    QDialog::accept();
}

bool PickSymbol(int& symbol, QWidget* parent)
{
    CUniSymbolWaehlenDlg dialog(symbol, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // chosenSymbol is read only after Accepted, and accept sets m_chosen before closing, so the -1
    // default is never copied back.
    symbol = dialog.chosenSymbol();
    return true;
}
