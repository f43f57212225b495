/*
 * Checks the JSON arguments of a command before its body reads them, and words every failure
 * alike. Both require functions stop at the first problem, so after a success the body can read
 * the named value without testing its type again.
 */
#include "shell/arguments.h"

#include <string>

namespace shell {

error argument_error(std::string_view name, std::string_view problem, std::string_view expected) {
    return make_error("invalid argument " + std::string(name) + ": " + std::string(problem) + ", expected " +
                      std::string(expected));
}

result<void> require_text_fields(const nlohmann::json& args, std::string_view name, std::string_view expected,
                                 std::initializer_list<std::string_view> fields) {
    const auto value = args.find(name);
    // An explicit null counts as present, so it is reported as "got null" and not as missing.
    if (value == args.end()) return argument_error(name, "missing", expected);
    if (!value->is_object()) return argument_error(name, std::string("got ") + value->type_name(), expected);
    // Fields are checked in the order given: a numeric x yields "field x is number, not text".
    // Fields that are not listed are ignored.
    for (std::string_view field : fields) {
        const auto member = value->find(field);
        if (member == value->end())
            return argument_error(name, "missing field " + std::string(field), expected);
        if (!member->is_string())
            return argument_error(
                name, "field " + std::string(field) + " is " + member->type_name() + ", not text", expected);
    }
    return {};
}

result<void> require_text(const nlohmann::json& args, std::string_view name) {
    const auto value = args.find(name);
    if (value == args.end()) return argument_error(name, "missing", "text");
    if (!value->is_string()) return argument_error(name, std::string("got ") + value->type_name(), "text");
    return {};
}

}  // namespace shell
