#pragma once

#include <array>
#include <string>
#include <vector>

// The notes offered for automatic completion: distinct texts (compared without regard
// to case) in the order they were added. The texts are also filed in 37 groups by
// their first character, so that the duplicate test compares only within one group:
// digits 0 to 9 by value, letters by case from group 25 (A) down to 0 (Z), anything
// else in group 36. Empty texts are never added.
class CUniqueStringArray
{
public:
    static constexpr int GroupCount = 37;

    // Answers true when the text was added, false when it was empty or already there.
    bool Add(const std::string& text);
    bool Contains(const std::string& text) const;
    // Removes the text (compared without regard to case); answers whether it was there.
    bool Remove(const std::string& text);
    void RemoveAll();

    int GetSize() const { return static_cast<int>(m_texts.size()); }
    const std::string& GetAt(int index) const { return m_texts[static_cast<size_t>(index)]; }
    const std::vector<std::string>& texts() const { return m_texts; }

    static int groupOf(const std::string& text);

private:
    void regroup();

    std::vector<std::string> m_texts;
    std::array<std::vector<int>, GroupCount> m_groups;
};
