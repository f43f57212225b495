#include "channel/answers.h"

#include "integrations/knowledge.h"

namespace quelt::channel {
namespace {

class knowledge_answers final : public answer_source {
public:
    knowledge_answers(services& svc, double threshold) : m_svc(svc), m_threshold(threshold) {}

    std::optional<bot_answer> answer(const std::string& workspace_id, std::string_view question) override {
        // Public articles only: internal ones are for agents. Customers carry no product yet, so any
        // product's public articles may answer.
        auto found =
            integrations::knowledge_answers(m_svc, workspace_id, std::nullopt, question, 1, m_threshold);
        if (found.empty()) return std::nullopt;
        const auto& a = found.front().article;
        std::string text = a.question + "\n" + a.answer;
        if (!a.link.empty()) text += "\n" + a.link;
        return bot_answer{std::move(text), a.id};
    }

private:
    services& m_svc;
    double m_threshold;
};

}  // namespace

std::unique_ptr<answer_source> knowledge_base_answers(services& svc, double threshold) {
    return std::make_unique<knowledge_answers>(svc, threshold);
}

}  // namespace quelt::channel
