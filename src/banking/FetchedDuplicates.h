#pragma once

#include "base/Date.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The entries of one fetch grouped by day and amount, so that each stored turnover can
// cancel the first entry that matches it in fetched order, as a scan in that order would,
// without scanning the whole fetch for every stored turnover.
class FetchedDuplicates
{
public:
    explicit FetchedDuplicates(size_t count) : m_dropped(count, false) {}

    void add(const Date& date, int64_t amount, size_t index) { m_byKey[key(date, amount)].push_back(index); }

    // Drops the first entry of that day and amount, not dropped yet, for which `matches(index)`
    // holds.
    template <class Matches> void dropFirst(const Date& date, int64_t amount, Matches&& matches)
    {
        const auto found = m_byKey.find(key(date, amount));
        if (found == m_byKey.end())
            return;
        for (const size_t i : found->second) {
            if (!m_dropped[i] && matches(i)) {
                m_dropped[i] = true;
                return;
            }
        }
    }

    bool dropped(size_t index) const { return m_dropped[index]; }

private:
    static uint64_t key(const Date& date, int64_t amount) { return uint64_t(date.toDisk()) << 32 ^ uint32_t(amount); }

    std::unordered_map<uint64_t, std::vector<size_t>> m_byKey;
    std::vector<bool> m_dropped;
};
