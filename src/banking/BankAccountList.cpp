/*
 * Turns the bank accounts that TurnoverStore loads into display rows of four cells, with markup
 * tags for gray names and red balances, and supplies the column titles.
 */
#include "banking/BankAccountList.h"

#include "banking/BankingText.h"
#include "banking/TurnoverStore.h"
#include "banking/fints/HbciKonto.h"
#include "base/DateFormat.h"
#include "base/StringTable.h"

bool IsSynchronised(const CBankingKonto& account)
{
    // Only HBCI accounts need synchronising.
    if (account.m_kind != BankKind::Hbci)
        return true;
    CHbciKonto konto;
    // hasSystemId is asked only when the parameters load.
    return konto.Load(account.m_hbciParams) && konto.hasSystemId();
}

BankAccountRow MakeBankAccountRow(const CBankingKonto& account)
{
    BankAccountRow row;
    row.id = account.m_id;
    row.symbol = account.m_symbol;
    const std::string gray = IsSynchronised(account) ? "" : "<gray>";
    row.cells[0] = gray + PlainInMarkup(account.m_name);
    row.cells[1] = gray + account.kindText();
    row.cells[2] = FormatDate(account.m_fetchFrom);
    // Only the first balance shows; no balances leave the cell empty, and no currency gives an
    // empty currency text.
    if (!account.m_balances.empty()) {
        const std::string currency = account.m_balanceCurrencies.empty() ? "" : account.m_balanceCurrencies.front();
        const int32_t balance = account.m_balances.front();
        // A negative balance is marked red.
        row.cells[3] = (balance < 0 ? "<red>" : "") + AmountWithCurrency(balance, PlainInMarkup(currency));
    }
    return row;
}

std::vector<BankAccountRow> BankAccountRows()
{
    std::vector<BankAccountRow> rows;
    for (const CBankingKonto& account : TurnoverStore::LoadBankAccounts())
        rows.push_back(MakeBankAccountRow(account));
    return rows;
}

std::array<std::string, 4> BankAccountColumnTitles()
{
    return {LoadText(4224), LoadText(4225), LoadText(4226), LoadText(4227)};
}
