#pragma once

#include <optional>
#include <string>

#include "app/services.h"
#include "channel/graph_client.h"
#include "storage/channel_store.h"
#include "storage/chat_store.h"

namespace quelt::channel {

// What became of the file a customer's message carries.
struct media_result {
    std::optional<chat_attachment> file;
    std::string problem;  // why there is no file, for the conversation
    bool retry = false;   // Meta could not be asked or did not answer: try again later
};

// Media a customer sent (photo, voice note, audio, video, document) fetched from Meta into the
// object store: the media's address is read from the Graph API, then the bytes are streamed to the
// store under a key derived from the message, so a second run after a crash finds them there.
// Refused: a type not on the list for its kind, a picture whose bytes are not that picture, more
// than the kind's size limit, a hash other than Meta's, an address that is not https (or the Graph
// API's own origin).
class media_fetcher {
public:
    media_fetcher(services& svc, const graph_client& graph) : m_svc(svc), m_graph(graph) {}
    // Nullopt when the message carries no file.
    std::optional<media_result> fetch(const std::string& workspace_id, const inbound_message& m);

private:
    services& m_svc;
    const graph_client& m_graph;
};

// Whether `type` may arrive as a message of `kind` (image, audio, video, document, sticker).
bool accepted_media_type(const std::string& kind, const std::string& type);
// Whether the first bytes are what an image type claims.
bool looks_like(const std::string& type, std::string_view head);

}  // namespace quelt::channel
