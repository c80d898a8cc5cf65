#pragma once

#include "base/Date.h"

#include <cstdint>
#include <string>
#include <vector>

// The model of the multi-edit dialog (CMultiEditDlg): sets account, date, category,
// person and target account of several bookings at once. Fields whose values differ
// among the bookings start empty (0 / no date; kind 0); on apply each field that is not
// empty and differs from a booking's value is written into it.
class MultiEdit
{
public:
    // Loads the bookings by id and collects their common values.
    explicit MultiEdit(const std::vector<uint32_t>& bookingIds);

    int count() const { return static_cast<int>(m_ids.size()); }
    // "Sie bearbeiten %d Buchungen" (string 172).
    std::string title() const;

    // Common values (0 / no date = differing). Set them from the dialog's controls.
    int kind = 0;
    Date date;
    uint32_t account = 0;
    uint32_t target = 0; // only applied when the common kind is transfer
    uint32_t category = 0;
    uint32_t person = 0;

    // Writes every booking that changed; answers whether any did. When the new values
    // would turn a transfer into one from an account to itself, nothing is written:
    // string 183 is shown through the message sink, refused() answers true and the dialog
    // stays open.
    bool apply();
    bool refused() const { return m_refused; }

private:
    std::vector<uint32_t> m_ids;
    bool m_refused = false;
};
