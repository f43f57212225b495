/*
 * Turns an unread count into a title in two steps: the command's check admits or refuses the
 * arguments, then its body formats the count and passes the title to the callback.
 */
#include "unread_badge.h"

namespace quelt {
namespace {

constexpr int64_t max_count = 1'000'000;

shell::result<void> check_count(const shell::json& args) {
    const auto count = args.find("count");
    // The type test must precede get, which throws on a string. An unsigned value too big for
    // int64_t wraps negative: 18446744073709551615 reads as -1 and is refused.
    if (count == args.end() || !count->is_number_integer() || count->get<int64_t>() < 0 ||
        count->get<int64_t>() > max_count)
        return shell::make_error("count must be a whole number from 0 to 1000000");
    return {};
}

}  // namespace

std::string unread_title(int64_t count) {
    const std::string name = "Quelt Desk";
    return count > 0 ? "(" + std::to_string(count) + ") " + name : name;
}

shell::plugin make_badge_plugin(std::function<void(const std::string& title)> show) {
    shell::plugin badge{"badge", {}};
    badge.commands.emplace("set_unread_count",
                           shell::command{[show = std::move(show)](
                                              const shell::command_call& call) -> shell::result<shell::json> {
                                              // Reads count without testing it, so check_count
                                              // must have passed first.
                                              show(unread_title(call.args["count"].get<int64_t>()));
                                              return shell::json(nullptr);
                                          },
                                          check_count, shell::thread_affinity::main});
    return badge;
}

}  // namespace quelt
