#pragma once

#include <functional>

#include "storage/sqlite/database.h"

namespace quelt::sqlite {

// Gives a unit of work to another thread through submit, which must call the function it is given
// once the work is done, and waits for that: a request fiber suspends, any other thread blocks.
void hand_off(const std::function<void(std::function<void()> done)>& submit);

// Runs work inside the transaction already open on c, in a savepoint of its own: when it throws, only
// its own changes are undone and the exception is passed on.
void in_savepoint(connection& c, const std::function<void(connection&)>& work);

}  // namespace quelt::sqlite
