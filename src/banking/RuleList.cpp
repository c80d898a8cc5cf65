/*
 * Builds the rows, column titles and booking summary that the rules list and rule dialog show, and
 * reorders rules. Rows follow LoadRules order, with names passed through PlainInMarkup. The
 * summary is red when RuleBookingComplete fails and green otherwise. MoveRule loads every rule and
 * moves one in memory. It then writes a new 1-based m_position only to the rules whose place
 * changed.
 */
#include "banking/RuleList.h"

#include "banking/BankingText.h"
#include "banking/Recognition.h"
#include "base/StringTable.h"
#include "store/MasterData.h"

#include <algorithm>

RuleRow MakeRuleRow(const CRegel& rule)
{
    RuleRow row;
    row.id = rule.m_id;
    const CategoryEntry& category = GetMasterData().categories.find(rule.m_category);
    // A category entry with id 0 (none found) shows no symbol.
    row.symbol = category.id ? category.symbol : -1;
    row.cells[0] = PlainInMarkup(rule.m_name);
    // Method names are texts 4272 to 4275; a method outside 0 to 3 leaves the cell empty.
    row.cells[1] = rule.m_method >= 0 && rule.m_method <= 3 ? LoadText(4272 + rule.m_method) : std::string();
    row.cells[2] = rule.m_method == RuleMethod::Remove ? std::string() : PlainInMarkup(category.name);
    return row;
}

std::vector<RuleRow> RuleRows()
{
    std::vector<RuleRow> rows;
    for (const CRegel& rule : LoadRules())
        rows.push_back(MakeRuleRow(rule));
    return rows;
}

std::array<std::string, 3> RuleColumnTitles()
{
    return {LoadText(4264), LoadText(4265), LoadText(4266)};
}

bool RuleBookingComplete(const CRegel& rule)
{
    if (rule.m_method == RuleMethod::Remove)
        return true;
    if (!rule.m_account || !rule.m_category || !rule.m_person)
        return false;
    if (rule.m_method == RuleMethod::BookWithFee && !rule.m_feeCategory)
        return false;
    if (rule.m_method == RuleMethod::Transfer && !rule.m_transferAccount)
        return false;
    return true;
}

std::string RuleSummaryText(const CRegel& rule)
{
    const MasterData& data = GetMasterData();
    auto account = [&](uint32_t id) { return PlainInMarkup(data.accounts.find(id).name); };
    auto category = [&](uint32_t id) { return PlainInMarkup(data.categories.find(id).name); };
    // Method 3 needs no booking data and so is never shown red.
    if (rule.m_method != RuleMethod::Remove && (!rule.m_category || !RuleBookingComplete(rule)))
        return "<h1><link><red>" + LoadText(258) + "</red></link>";
    std::string text;
    switch (rule.m_method) {
    case RuleMethod::BookWithFee:
        text = FillText(272, {category(rule.m_category), category(rule.m_feeCategory)});
        break;
    case RuleMethod::Transfer:
        text = FillText(260, {account(rule.m_account), account(rule.m_transferAccount)});
        break;
    case RuleMethod::Remove:
        text = LoadText(261);
        break;
    default:
        text = account(rule.m_account) + ", " + category(rule.m_category) + ", " +
               PlainInMarkup(data.persons.find(rule.m_person).name);
        break;
    }
    return "<h1><link><green>" + text + "</green></link>";
}

bool MoveRule(uint32_t id, uint32_t beforeId)
{
    std::vector<CRegel> rules = LoadRules();
    const auto from = std::find_if(rules.begin(), rules.end(), [&](const CRegel& r) { return r.m_id == id; });
    // An unknown id, or a rule moved before itself, changes nothing.
    if (from == rules.end() || id == beforeId)
        return false;
    CRegel moving = *from;
    rules.erase(from);
    // Searched after the erase, so the iterator is valid for insert; an unknown beforeId gives
    // end, and the rule goes last.
    auto to = beforeId == 0
                  ? rules.end()
                  : std::find_if(rules.begin(), rules.end(), [&](const CRegel& r) { return r.m_id == beforeId; });
    rules.insert(to, moving);
    bool ok = true;
    // Positions are renumbered 1, 2, ... over the whole list. For example, if A, B and C hold 1, 2
    // and 3 and C moves before A, then C gets 1, A gets 2 and B gets 3, and all three are written.
    int32_t position = 1;
    for (CRegel& rule : rules) {
        if (rule.m_position != position) {
            rule.m_position = position;
            // Every changed rule is written even after a failure; ok keeps whether all writes
            // succeeded.
            ok = rule.Write() && ok;
        }
        ++position;
    }
    return ok;
}
