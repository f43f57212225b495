#pragma once

#include <string>

#include "app/services.h"
#include "channel/answers.h"
#include "channel/media.h"
#include "channel/recent_texts.h"
#include "storage/channel_store.h"

namespace quelt::channel {

// The support bot: turns stored customer messages into tickets and conversation messages, one at a
// time and oldest first. Every step can run again after a crash without doubling anything: the
// ticket and message ids are derived from Meta's message id, the contact is found by number, and the
// bot reply is queued once per customer message.
class support_bot {
public:
    support_bot(services& svc, recent_texts& texts, answer_source& answers, const graph_client& graph)
        : m_svc(svc), m_texts(texts), m_answers(answers), m_media(svc, graph) {}
    // Processes what is pending; returns how many messages it finished.
    int run_once();

private:
    void process(const stored_inbound& item);

    services& m_svc;
    recent_texts& m_texts;
    answer_source& m_answers;
    media_fetcher m_media;
};

// A stable id for the record made from one of Meta's messages.
std::string derived_id(const std::string& kind, const std::string& provider_message_id);

}  // namespace quelt::channel
