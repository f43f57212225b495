#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/services.h"

namespace quelt::channel {

// Something the bot can tell a customer from what the helpdesk knows.
struct bot_answer {
    std::string text;
    std::string source_id;  // the article it came from
};

// Where the support bot looks for an answer to a customer's question. The bot acknowledges and hands
// over to agents whenever this has none.
class answer_source {
public:
    virtual ~answer_source() = default;
    virtual std::optional<bot_answer> answer(const std::string& workspace_id, std::string_view question) = 0;
};

// Knows nothing: every conversation goes to the agents.
class no_answers final : public answer_source {
public:
    std::optional<bot_answer> answer(const std::string&, std::string_view) override { return std::nullopt; }
};

// The best public article of the workspace's knowledge base, when it matches at least `threshold`
// (0..1); none while the knowledge base is empty.
std::unique_ptr<answer_source> knowledge_base_answers(services& svc, double threshold);

}  // namespace quelt::channel
