/*
 * Turns article text and customer queries into the same folded words, so that a search matches
 * across Arabic spellings and endings, and turns the store's scores into similarities. Both kinds
 * of text take one path: UTF-8 is decoded to code points, split and normalised by words(), stemmed
 * if Arabic, then encoded again. search_document sends articles down it and match_expression sends
 * queries, so a change to splitting, normalising or stemming must reach both sides or they stop
 * matching. No state is kept between calls.
 */
#include "integrations/knowledge.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace quelt::integrations {
namespace {

// The lead byte gives the number of continuation bytes, or -1 for a byte that cannot start a
// sequence. D8 A3 has one: 0x18 shifted left by 6, plus 0x23, gives U+0623. A sequence cut off by
// the end of the text is dropped like a stray byte.
std::u32string decode(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
            ++i;  // a stray byte: dropped
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3f >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xc0) != 0x80) ok = false;
            cp = (cp << 6) | (n & 0x3f);
        }
        // After a bad continuation byte only the lead is skipped, so a valid character starting
        // inside the broken sequence is still read.
        i += ok ? extra + 1 : 1;
        if (ok) out += cp;
    }
    return out;
}

std::string encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

bool is_arabic_letter(char32_t c) { return c >= 0x0621 && c <= 0x064A; }
bool is_arabic_mark(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || c == 0x0640; }

// Beyond ASCII a character belongs to a word unless it is excluded here, so scripts without
// special handling still form words. ASCII punctuation, hyphen and underscore included, separates
// words.
bool is_word_char(char32_t c) {
    if (c < 0x80) return std::isalnum(static_cast<int>(c)) != 0;
    if (c == 0x060C || c == 0x061B || c == 0x061F || c == 0x066A || c == 0x06D4)
        return false;                              // Arabic punctuation
    if (c >= 0x2000 && c <= 0x206F) return false;  // general punctuation
    if (c == 0x00A0 || c == 0x3000 || (c >= 0x00A1 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7)
        return false;
    return true;
}

char32_t normalise(char32_t c) {
    switch (c) {
        case 0x0622:
        case 0x0623:
        case 0x0625:
        case 0x0671:
            return 0x0627;  // alef forms
        case 0x0649:
            return 0x064A;  // alef maqsura → ya
        case 0x0629:
            return 0x0647;  // ta marbuta → ha
        case 0x0624:
            return 0x0648;  // waw with hamza
        case 0x0626:
            return 0x064A;  // ya with hamza
        default:
            return c;
    }
}

bool starts(const std::u32string& w, std::u32string_view p) {
    return w.size() >= p.size() && w.compare(0, p.size(), p) == 0;
}
bool ends(const std::u32string& w, std::u32string_view p) {
    return w.size() >= p.size() && w.compare(w.size() - p.size(), p.size(), p) == 0;
}

// Light stemming in the usual order: the definite article with its attached particles, then a
// leading waw, then one suffix at a time while at least two letters remain.
std::u32string arabic_stem(std::u32string w) {
    // Each prefix starts with a different letter, so at most one can match and their order does
    // not matter. At least two letters must remain after it.
    static const std::u32string_view prefixes[] = {U"\u0648\u0627\u0644", U"\u0628\u0627\u0644",
                                                   U"\u0643\u0627\u0644", U"\u0641\u0627\u0644",
                                                   U"\u0644\u0644",       U"\u0627\u0644"};
    for (auto p : prefixes) {
        if (starts(w, p) && w.size() >= p.size() + 2) {
            w.erase(0, p.size());
            break;
        }
    }
    if (w.size() > 3 && w[0] == 0x0648) w.erase(0, 1);
    static const std::u32string_view suffixes[] = {U"\u0647\u0627", U"\u0627\u0646", U"\u0627\u062A",
                                                   U"\u0648\u0646", U"\u064A\u0646", U"\u064A\u0647",
                                                   U"\u0647",       U"\u064A"};
    // There is no break, so several endings can go in one pass, in list order: mktbatha loses
    // "ha", then "at", and leaves mktb. The list relies on normalise having run: ta marbuta
    // arrives as ha and alef maqsura as ya.
    for (auto s : suffixes) {
        if (ends(w, s) && w.size() >= s.size() + 2) w.erase(w.size() - s.size());
    }
    return w;
}

std::vector<std::u32string> words(std::string_view text) {
    std::vector<std::u32string> out;
    std::u32string word;
    auto flush = [&] {
        if (word.empty()) return;
        bool arabic = std::any_of(word.begin(), word.end(), is_arabic_letter);
        out.push_back(arabic ? arabic_stem(word) : word);
        word.clear();
    };
    for (char32_t c : decode(text)) {
        // Marks are skipped without ending the word, so a vowelled word folds like a bare one.
        // This test must come first, because is_word_char accepts marks too.
        if (is_arabic_mark(c)) continue;
        if (is_word_char(c))
            word += normalise(c);
        else
            flush();
    }
    // Text rarely ends with a separator, so the last word still has to be pushed here.
    flush();
    return out;
}

}  // namespace

std::string fold_text(std::string_view text) {
    std::string out;
    for (const auto& w : words(text)) {
        if (!out.empty()) out += ' ';
        out += encode(w);
    }
    return out;
}

std::string match_expression(std::string_view query) {
    std::set<std::string> seen;
    std::string out;
    for (const auto& w : words(query)) {
        auto text = encode(w);
        // The set grows before its size is tested, so the 33rd distinct word and those after it
        // are left out, which bounds the expression at 32 terms. Letter case still counts here:
        // "Reset" and "reset" are two terms.
        if (!seen.insert(text).second || seen.size() > 32) continue;
        if (!out.empty()) out += " OR ";
        // A quoted FTS5 string: any double quote inside is doubled, so nothing is read as syntax.
        out += '"';
        for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
        out += '"';
    }
    return out;
}

double similarity(double score) {
    // A score of 3 gives 3/4 = 0.75, and larger scores approach 1. A score of 0.00001 rounds to 0
    // and is raised to 0.0001, so it stays distinct from no match.
    if (score <= 0) return 0;
    // Terms found in most articles weigh almost nothing, but a match is still a match.
    double s = std::round(score / (score + 1) * 10000) / 10000;
    return std::max(s, 0.0001);
}

kb_document search_document(const kb_article& a) {
    std::string tags;
    for (const auto& t : a.tags) tags += (tags.empty() ? "" : " ") + t;
    return {fold_text(a.question), fold_text(a.answer), fold_text(tags)};
}

std::vector<kb_answer> knowledge_answers(services& svc, const std::string& workspace_id,
                                         const std::optional<std::string>& product, std::string_view text,
                                         int limit, double threshold) {
    auto terms = match_expression(text);
    std::vector<kb_answer> out;
    // A query of punctuation alone has no terms, and the store is not asked.
    if (terms.empty()) return out;
    for (auto& hit : svc.store.knowledge().search(workspace_id, terms, true, product, limit)) {
        // The threshold is applied to what the store returned within the limit, so the result can
        // be shorter than the limit.
        double s = similarity(hit.score);
        if (s >= threshold) out.push_back({std::move(hit.article), s});
    }
    return out;
}

}  // namespace quelt::integrations
