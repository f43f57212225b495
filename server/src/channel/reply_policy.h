#pragma once

#include <cstdint>
#include <random>

#include "channel/graph_client.h"
#include "storage/channel_store.h"

namespace quelt::channel {

// What an answer from the messages endpoint means for the reply:
// 2xx sent; 429, 408 and 5xx retry; 400 naming a bad parameter, 413 and 422 invalid; any other 4xx
// refused. No answer at all is retried: a customer without the reply is worse than one who gets it twice
// after a cut-off answer, which the attempt records as "unknown".
attempt_result classify_send(const graph_answer& answer);

// The delay before the next try: min(base × 2^(attempts − 1), max), drawn from its upper half.
int64_t retry_delay_ms(int attempts, int64_t base_ms, int64_t max_ms, std::mt19937_64& random);

// Meta keeps a customer conversation open for 24 hours; a reply still failing after that is given up.
inline constexpr int64_t reply_give_up_after_s = 24 * 3600;

}  // namespace quelt::channel
