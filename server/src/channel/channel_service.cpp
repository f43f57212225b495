#include "channel/channel_service.h"

#include <cstdio>

namespace quelt::channel {
namespace {

// How close a public article must match a customer's first message before the bot offers it; below
// this the bot only acknowledges, since a wrong answer is worse than a short wait for an agent.
constexpr double bot_answer_threshold = 0.6;

int prepare(services& svc) {
    init_http_client();
    apply_routes(svc);
    return 0;
}

}  // namespace

void apply_routes(services& svc) {
    for (const auto& [phone_number_id, nick] : svc.config.whatsapp.routes) {
        auto ws = svc.store.workspaces().find_workspace_by_nick(nick);
        if (!ws) {
            std::fprintf(stderr, "whatsapp: route %s names no workspace \"%s\"\n", phone_number_id.c_str(),
                         nick.c_str());
            continue;
        }
        svc.store.channel().set_route(phone_number_id, ws->id, svc.now());
    }
}

channel_service::channel_service(services& svc)
    : m_svc(svc),
      m_graph((prepare(svc), svc.config.whatsapp)),
      m_answers(knowledge_base_answers(svc, bot_answer_threshold)),
      m_bot(svc, customer_texts(), *m_answers, m_graph),
      m_sender(svc, m_graph),
      m_bot_worker(
          "whatsapp bot",
          [this] {
              if (!m_svc.cluster->leads("whatsapp bot")) return;
              while (m_bot.run_once() > 0) {
              }
          },
          std::chrono::seconds(5)),
      m_sender_worker(
          "whatsapp replies",
          [this] {
              if (!m_svc.cluster->leads("whatsapp replies")) {
                  m_sending = false;
                  return;
              }
              // Sends cut off by a crash (of this instance or of the one that sent before) wait for
              // Meta's status before going out again; looked at whenever the sending is taken up.
              if (!m_sending) {
                  m_svc.store.channel().recover_interrupted(m_svc.now(),
                                                            now_ms() + m_svc.config.whatsapp.confirm_ms);
                  m_sending = true;
              }
              while (m_sender.run_once() > 0) {
              }
          },
          std::chrono::milliseconds(100)) {}

void channel_service::poke() {
    m_bot_worker.poke();
    m_sender_worker.poke();
}

}  // namespace quelt::channel
