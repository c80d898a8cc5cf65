/*
 * Keeps the texts in the order they were added in m_texts, while m_groups holds, for each
 * first-character group, the indexes of the texts filed there. Contains and Add search only the
 * text's own group. Remove rebuilds every group, because erasing a text shifts the indexes of all
 * later ones.
 */
#include "store/UniqueStringArray.h"

#include "base/Cp1252.h"

int CUniqueStringArray::groupOf(const std::string& text)
{
    if (text.empty())
        return GroupCount - 1;
    const char c = text[0];
    if (c >= '0' && c <= '9')
        return c - '0';
    // Lower and upper case share a group ('a' and 'A' both go to 25). The case-blind comparison in
    // Contains needs this, or "Apple" would not be found beside "apple".
    if (c >= 'a' && c <= 'z')
        return 'z' - c;
    if (c >= 'A' && c <= 'Z')
        return 'Z' - c;
    return GroupCount - 1;
}

bool CUniqueStringArray::Contains(const std::string& text) const
{
    if (text.empty())
        return false;
    for (int index : m_groups[static_cast<size_t>(groupOf(text))]) {
        if (equalsIgnoreCaseCp1252(m_texts[static_cast<size_t>(index)], text))
            return true;
    }
    return false;
}

bool CUniqueStringArray::Add(const std::string& text)
{
    if (text.empty() || Contains(text))
        return false;
    // The index is pushed before the text is appended, so it equals the new text's position.
    m_groups[static_cast<size_t>(groupOf(text))].push_back(static_cast<int>(m_texts.size()));
    m_texts.push_back(text);
    return true;
}

bool CUniqueStringArray::Remove(const std::string& text)
{
    for (size_t i = 0; i < m_texts.size(); ++i) {
        if (equalsIgnoreCaseCp1252(m_texts[i], text)) {
            m_texts.erase(m_texts.begin() + static_cast<std::ptrdiff_t>(i));
            regroup();
            return true;
        }
    }
    return false;
}

void CUniqueStringArray::RemoveAll()
{
    m_texts.clear();
    for (auto& group : m_groups)
        group.clear();
}

void CUniqueStringArray::regroup()
{
    for (auto& group : m_groups)
        group.clear();
    for (size_t i = 0; i < m_texts.size(); ++i)
        m_groups[static_cast<size_t>(groupOf(m_texts[i]))].push_back(static_cast<int>(i));
}
