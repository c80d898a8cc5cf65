#pragma once

#include <string>
#include <vector>

// The automatic notes ("Autovervollständigen"): the notes of the bookings with the notes
// flag, unique without regard to case, in insertion order. The list itself is the
// program's completion list; this class adds the maintenance of the
// "Autovervollständigen" dialog, which takes notes out of the list for good by clearing
// the notes flag of the bookings that carry them.
class AutoNotes
{
public:
    // The notes in list order (for the note choosers).
    static std::vector<std::string> notes();
    static void add(const std::string& note);
    // Rebuilds the list from every booking with the notes flag.
    static void rebuild();

    // "Entfernen": asks string 184; clears the notes flag of every booking whose note is
    // one of the texts (writing it back) and rebuilds the list from the others. Answers
    // whether it did.
    static bool removeAsked(const std::vector<std::string>& texts);
    // "Alle entfernen": asks string 186; clears the notes flag of every booking that has
    // it and empties the list.
    static bool removeAllAsked();
    // The same without asking; answer how many bookings were written.
    static int remove(const std::vector<std::string>& texts);
    static int removeAll();
};
