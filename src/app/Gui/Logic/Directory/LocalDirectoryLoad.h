// Taking a contact file's records into an empty contact list. The result is
// what inserting them one by one in file order would give (the same records
// refused for the limits and for names equal without case, the list sorted by
// name without case), but in one pass and one sort: files of thousands of
// contacts load without a walk of the list per record.
#pragma once

#include <functional>
#include <vector>

#include "LocalDirectoryFile.h"

namespace NS_DIRECTORY {

struct ContactTake {
    bool all = true;     // no record was refused
    int lastError = 0;   // the error id of the last refusal (-7, -8 or -2), 0 without one
    int blackCount = 0;  // kept records of group 1
    int favoriteCount = 0;
};

// records in file order; a record whose group groupExists denies goes into
// group 0. maxContacts bounds the records outside group 1, maxBlack those in
// it. kept receives the records taken, sorted (stable, strcasecmp).
ContactTake TakeContacts(std::vector<LocalItemData>& records, const std::function<bool(int)>& groupExists,
                         int maxContacts, int maxBlack, std::vector<LocalItemData>& kept);

}  // namespace NS_DIRECTORY
