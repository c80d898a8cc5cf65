/*
 * Holds one category record: Init sets the defaults, Serialize lists the fields in record order,
 * and the display getters choose between typed text and a string-table text.
 */
#include "store/Gruppen.h"

#include "base/StringTable.h"

CGruppen::CGruppen() : CVarData(TypeCode)
{
    Init();
}

void CGruppen::Init()
{
    m_parent = 0;
    m_kind = CategoryKind::None;
    m_symbol = -1;
    m_name.clear();
    m_defaultNote.clear();
    m_budgets.fill(0);
    m_hasBudget = 0;
    for (int& flag : m_reservedFlags)
        flag = 0;
    m_nameTextId = 0;
}

void CGruppen::Serialize(CVarBuffer& buffer)
{
    buffer.integer(m_parent);
    buffer.integer(m_kind);
    buffer.integer(m_symbol);
    buffer.string(m_name);
    buffer.string(m_defaultNote);
    for (int32_t& budget : m_budgets)
        buffer.integer(budget);
    buffer.flags({&m_hasBudget, &m_reservedFlags[0], &m_reservedFlags[1], &m_reservedFlags[2], &m_reservedFlags[3],
                  &m_reservedFlags[4], &m_reservedFlags[5], &m_reservedFlags[6]});
    buffer.integer(m_nameTextId);
}

std::string CGruppen::GetDisplayName() const
{
    if (!m_name.empty() || m_nameTextId == 0)
        return m_name;
    return LoadText(m_nameTextId);
}

// A record with a typed name uses its typed note even when empty; an untyped default record with
// an empty note falls back to its translated name.
std::string CGruppen::GetDisplayNote() const
{
    if (!m_name.empty() || m_nameTextId == 0 || !m_defaultNote.empty())
        return m_defaultNote;
    return LoadText(m_nameTextId);
}
