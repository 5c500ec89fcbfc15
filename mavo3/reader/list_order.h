// The six orders of the mail list and the commands that choose them.
//
// Orders compare the list-key fields as C strings, byte by byte as unsigned
// values, with no case folding; a later key decides only when the earlier
// ones are equal.
#pragma once

#include "mavo3/store/list_entry.h"

namespace mavo {

enum SortOrder : int {
    kSortArrival = 0,     // message number
    kSortOldest = 1,      // date text, seconds
    kSortSenderUp = 2,    // sender, then date text ascending
    kSortSubject = 3,     // subject key, subject prefix, date text
    kSortNewest = 4,      // date text, seconds, both descending
    kSortSenderDown = 5,  // sender descending, then date text ascending
};
inline constexpr int kSortOrderCount = 6;

// The order a command chooses, or -1 when the command is not an ordering one.
int SortOrderOfCommand(unsigned command);
// The command of an order (0 when the value is not an order).
unsigned CommandOfSortOrder(int order);

// True when record a comes before record b in the order (strict).
bool ListKeyLess(const store::ListKeyRecord& a, const store::ListKeyRecord& b, int order);

// Reorders the table's records by `order`; any other value leaves them as
// they are. Records equal in every key keep their relative order.
void SortListKeys(store::ListKeyTable& table, int order);

}  // namespace mavo
