/*
 * Shows a parsed statement file in the import dialog's preview table and status line, and reports
 * an import's result as messages. Booked and pending turnovers go into one table, booked first.
 * The status and result texts are string-table templates filled with the kind and the counts, and
 * refused entries are listed through refusedList.
 */
#include "ui/dialogs/StatementFilePreview.h"

#include "banking/BankingText.h"
#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ui/UiText.h"

#include <QTableWidget>

namespace {

// Kinds without a case give an empty text in the status line.
const char* kindText(StatementFileKind kind)
{
    switch (kind) {
    case StatementFileKind::Camt:
        return "camt";
    case StatementFileKind::CamtZip:
        return "camt, zip";
    case StatementFileKind::Mt940:
        return "MT940";
    default:
        return "";
    }
}

// The refused entries, one per line, at most twenty.
std::string refusedList(const std::vector<std::string>& refused)
{
    std::string list;
    // With 25 refused entries the list shows the first 20, each passed through PlainInMarkup,
    // followed by a line "...".
    for (size_t i = 0; i < refused.size() && i < 20; ++i)
        list += "<br>- " + PlainInMarkup(refused[i]);
    if (refused.size() > 20)
        list += "<br>...";
    return list;
}

} // namespace

void FillStatementPreview(QTableWidget* table, const StatementFile& file)
{
    // Booked items come before pending ones, so when the row cap applies, pending items are the
    // first to drop out.
    std::vector<const CBankingItem*> items;
    for (const StatementCandidate& c : file.booked)
        items.push_back(&c.item);
    for (const StatementCandidate& c : file.pending)
        items.push_back(&c.item);
    constexpr int MaxRows = 2000;
    // With 2500 turnovers the table gets 2000 rows, and the last 500 are not shown.
    const int shown = std::min(static_cast<int>(items.size()), MaxRows);
    table->setRowCount(shown);
    const AmountFormat format = GetAmountFormat();
    for (int i = 0; i < shown; ++i) {
        const CBankingItem& item = *items[static_cast<size_t>(i)];
        auto* amount = new QTableWidgetItem(fromAnsi(FormatAmount(item.m_amount, format.decimalSeparator)) +
                                            QLatin1Char(' ') + fromAnsi(item.m_currency));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QString purpose = fromAnsi(item.m_purpose);
        // CRLF breaks become " / ", so a multi-line purpose stays on one line of its cell.
        purpose.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
        if (item.m_pending)
            purpose = plainText(idText(99000)) + QStringLiteral(": ") + purpose;
        QTableWidgetItem* cells[] = {new QTableWidgetItem(fromAnsi(FormatDate(item.m_date))), amount,
                                     new QTableWidgetItem(fromAnsi(item.m_counterName)),
                                     new QTableWidgetItem(purpose)};
        // Grey for a pending row wins over red for a negative amount in column 1.
        for (int c = 0; c < 4; ++c) {
            if (item.m_pending)
                cells[c]->setForeground(Qt::gray);
            else if (c == 1 && item.m_amount < 0)
                cells[c]->setForeground(Qt::red);
            table->setItem(i, c, cells[c]);
        }
    }
    // The purpose column is not sized to its content; the counterparty column is capped at 240
    // pixels.
    for (int c = 0; c < 3; ++c)
        table->resizeColumnToContents(c);
    table->setColumnWidth(2, std::min(table->columnWidth(2), 240));
}

QString StatementPreviewStatus(const StatementFile& file)
{
    const size_t all = file.booked.size() + file.pending.size();
    std::string status =
        FillText(99014, {kindText(file.kind), std::to_string(all), std::to_string(file.pending.size())});
    if (!file.refused.empty())
        status += "<br>" + FillText(99015, {refusedList(file.refused)});
    return markupToHtml(fromAnsi(status));
}

void ShowStatementImportResult(const StatementImportResult& result)
{
    const StatementStoreResult& s = result.stored;
    // Refused entries get their own warning, shown before the counts of added, duplicate and
    // pending turnovers.
    if (!result.file.refused.empty())
        ShowMessage(FillText(99015, {refusedList(result.file.refused)}),
                    MessageStyle::Ok | MessageStyle::IconWarning);
    ShowMessage(FillText(99016, {std::to_string(s.added), std::to_string(s.duplicates), std::to_string(s.pendingAdded)}),
                MessageStyle::Ok | MessageStyle::IconInformation);
}
