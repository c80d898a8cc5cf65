#pragma once

#include "banking/Regel.h"

#include <array>
#include <string>
#include <vector>

// One row of the rules list: the rule's name (with its category's symbol), the short name
// of its method and its category's name.
struct RuleRow
{
    uint32_t id = 0;
    int symbol = -1;
    std::array<std::string, 3> cells;
};
RuleRow MakeRuleRow(const CRegel& rule);
std::vector<RuleRow> RuleRows();
std::array<std::string, 3> RuleColumnTitles();

// The booking summary of the rule dialog's link: account, category and person (method 0),
// "%s und %s" (method 1), "Umbuchen:  %s -> %s" (method 2), 261 (method 3), or 258 in red
// while the booking data are incomplete.
std::string RuleSummaryText(const CRegel& rule);
// Whether the booking data are complete for the method (what the rule dialog's OK checks).
bool RuleBookingComplete(const CRegel& rule);

// Moves the rule with id before the rule with beforeId (0: to the end) by rewriting the
// rules in their new order; recognition takes the first matching rule in stored order.
// Answers false when nothing moved or the store refused.
bool MoveRule(uint32_t id, uint32_t beforeId);
