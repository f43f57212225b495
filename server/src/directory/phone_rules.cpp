/*
 * Turns a typed phone number into a country's national digits plus one formatted form, or a reason
 * for refusal. Characters are filtered first, then the country prefix is recognised in its several
 * spellings and removed, then surplus leading zeros, and the length is judged last.
 */
#include "directory/phone_rules.h"

#include <cctype>
#include <cstring>

namespace quelt::directory {

std::optional<checked_phone> check_phone(const country_record& country, const std::string& number,
                                         std::string& why) {
    std::string digits;
    bool international = false;
    for (unsigned char ch : number) {
        if (std::isdigit(ch)) {
            digits.push_back(static_cast<char>(ch));
        } else if (ch == '+' && digits.empty() && !international) {
            international = true;
        } else if (!std::strchr(" -().", ch)) {
            why = "The number may hold only digits, spaces, dashes, dots and brackets";
            return std::nullopt;
        }
    }
    std::string code;
    for (char ch : country.phone_number_code) {
        if (std::isdigit(static_cast<unsigned char>(ch))) code.push_back(ch);
    }
    // With code 91, "0091 98765 43210" becomes 919876543210 here and then takes the same path as a
    // number typed with a plus.
    if (!international && digits.rfind("00" + code, 0) == 0) {
        international = true;
        digits.erase(0, 2);
    }
    std::string national = digits;
    if (international) {
        if (digits.rfind(code, 0) != 0) {
            why = "The number does not begin with " + country.name + "'s prefix " + country.phone_number_code;
            return std::nullopt;
        }
        national = digits.substr(code.size());
    } else if (national.size() > static_cast<size_t>(country.phone_digit_count) &&
               national.rfind(code, 0) == 0) {
        // The code is cut only from a number longer than the plan: with 91 and ten digits,
        // 919876543210 loses it, while 9198765432 is already complete and keeps its 91.
        national = national.substr(code.size());
    }
    // A trunk prefix is dialled only inside the country.
    while (national.size() > static_cast<size_t>(country.phone_digit_count) && national[0] == '0')
        national.erase(0, 1);
    // For ten expected digits, 8 to 11 pass. Adding 2 on the left avoids an unsigned underflow
    // when the expected count is below 2.
    auto expected = static_cast<size_t>(country.phone_digit_count);
    // Numbering plans with variable lengths stay within a digit or two of the usual one.
    if (national.size() + 2 < expected || national.size() > expected + 1) {
        why = "A number in " + country.name + " has " + std::to_string(expected) + " digits after " +
              country.phone_number_code;
        return std::nullopt;
    }
    return checked_phone{"+" + code + " " + national, national};
}

}  // namespace quelt::directory
