// Registering search hits as recipients of a mass mailing.
#pragma once

#include <string>
#include <vector>

namespace mavo::directory {

class Directory;

// The recipients list as the results dialog sees it.
class RecipientSink {
  public:
    virtual ~RecipientSink() = default;
    // Adds an entry "name!address". An identical entry already there is not
    // added again (still a success); -1 when the list is full and the entry
    // was refused (the list has said so).
    virtual int Add(const std::string& entry) = 0;
};

// Adds the entries of the hits in `rows` (rows of the result set, taken in
// ascending order) until the sink refuses one. Each hit handed over leaves
// the result set, also when the list had it already. Returns the rows that
// left, in ascending order, as numbered before the call.
std::vector<int> RegisterHits(Directory& directory, std::vector<int> rows, RecipientSink& sink);

}  // namespace mavo::directory
