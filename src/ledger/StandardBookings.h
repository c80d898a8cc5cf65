#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CStandardBuchung;

// Standard bookings: stored templates that fill the entry dialog. Kept as records and in
// the standard-booking cache; every change is written at once and the cache rebuilt.
class StandardBookings
{
public:
    // The panel rows of one kind: "<b>%s\n%s" with the category's display name and the
    // note, with the category's symbol, sorted by that text.
    struct Item
    {
        uint32_t id = 0;
        std::string text;
        int symbol = -1;
    };
    static std::vector<Item> listForKind(int kind);

    // The standard booking with this kind, category and note (exact text); 0 if none.
    static uint32_t find(int kind, uint32_t category, const std::string& note);

    // "Als Standardbuchung merken": overwrites the one found by kind, category and note,
    // or adds a new one, taking category, amount, note, account, target (transfers only),
    // person and kind. Answers its id (0 when the store refused).
    static uint32_t remember(int kind, uint32_t account, uint32_t target, uint32_t category, uint32_t person,
                             int32_t amount, const std::string& note);

    // Writes (id 0: adds) one standard booking and rebuilds the cache.
    static bool save(CStandardBuchung& standard);
    // Asks string 195 and deletes the given standard bookings. Answers whether it did.
    static bool removeAsked(const std::vector<uint32_t>& ids);
    // Deletes without asking.
    static bool remove(const std::vector<uint32_t>& ids);
};
