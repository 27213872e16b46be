// Taking a contact file's records into an empty contact list. The result is
// what inserting them one by one in file order would give (the same records
// refused for the limits and for names equal without case, the list sorted by
// name without case), but in one pass and one sort: files of thousands of
// contacts load without a walk of the list per record.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "LocalDirectoryFile.h"

namespace NS_DIRECTORY {

struct ContactTake {
    bool all = true;     // no record was refused
    int lastError = 0;   // the error id of the last refusal (-7, -8 or -2), 0 without one
    int blackCount = 0;  // kept records of group 1
    int favoriteCount = 0;
};

// The take-over one record at a time, in file order, for a loader that
// reads and chooses in one pass. A record whose group groupExists denies goes
// into group 0; maxContacts bounds the records outside group 1, maxBlack
// those in it; a name equal without case to one taken is refused.
class ContactChooser {
public:
    ContactChooser(std::function<bool(int)> groupExists, int maxContacts, int maxBlack);
    ~ContactChooser();
    ContactChooser(const ContactChooser&) = delete;
    ContactChooser& operator=(const ContactChooser&) = delete;
    // Sets groupId as the take-over does; false when the record is refused.
    // at is the caller's position of the record, name must stay valid until
    // Finish.
    bool Offer(std::string_view name, int& groupId, bool favorite, size_t at);
    // The positions of the records taken, sorted (strcasecmp; kept names never
    // compare equal), and the counts.
    ContactTake Finish(std::vector<size_t>& order);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// records in file order through the chooser; kept receives the records
// taken, sorted.
ContactTake TakeContacts(std::vector<LocalItemData>& records, const std::function<bool(int)>& groupExists,
                         int maxContacts, int maxBlack, std::vector<LocalItemData>& kept);

struct GroupTake {
    bool all = true;       // no record was refused
    bool changed = false;  // a built-in group was added or renamed: the file needs writing back
    int lastError = 0;     // -1 when a refusal set the error id, else 0
    int highestId = -1;    // the highest id read
};

// A group file's records, in file order, into an empty group list: group 0 is
// always "All Contacts" and first, group 1 "Blacklist" and last, the others
// sorted by name without case; an empty name, a name equal without case to
// another group's, a second built-in and a record past maxGroups are refused.
// A missing built-in group is added, in place of the last other group when
// the list is full, so the blacklist always exists.
GroupTake TakeGroups(const std::vector<LocalGroupData>& records, int maxGroups, std::vector<LocalGroupData>& groups);

// The five groups of a new group file: the two built-in ones, "Company",
// "Family" and "Friend".
const std::vector<LocalGroupData>& DefaultGroups();

}  // namespace NS_DIRECTORY
