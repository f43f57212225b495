/*
 * Composes mail, renders it and delivers the queue from a worker. make_mail gives a message its
 * ids; send_due takes the due messages from the account store, deliver renders each one and picks
 * the relay or the outbox directory, and the outcome goes back to the store as sent or as failed
 * with a time for the next try. The delivery helpers report trouble by returning false with error
 * filled in, which send_due logs and stores.
 */
#include "accounts/mail.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "auth/crypto.h"

namespace quelt::accounts {
namespace {

struct slist_free {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct easy_free {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// A header is one line: a line break or other control character in a name someone chose (a
// workspace called "x\r\nBcc: ...") must not start a header of its own.
std::string header_value(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) out += (c < 0x20 || c == 0x7f) ? ' ' : static_cast<char>(c);
    return out;
}

// gmtime_r gives UTC, which is what the fixed +0000 states; 0 becomes "Thu, 01 Jan 1970 00:00:00
// +0000".
std::string rfc_date(int64_t now) {
    std::time_t t = static_cast<std::time_t>(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buf;
}

// "Name <a@b>" or "a@b" → "<a@b>", the form SMTP envelopes want.
std::string envelope_address(const std::string& text) {
    auto open = text.find('<');
    auto close = text.find('>', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && close != std::string::npos) return text.substr(open, close - open + 1);
    return "<" + text + ">";
}

// Read position in a message held elsewhere: data is a reference, so the string must outlive the
// transfer.
struct reader {
    const std::string& data;
    size_t offset = 0;
};

// libcurl pulls the upload through this callback, which copies what fits and moves offset on. With
// 2500 bytes and room for 1000 it returns 1000, 1000, 500 and then 0, which ends the message.
size_t read_chunk(char* out, size_t size, size_t count, void* user) {
    auto* r = static_cast<reader*>(user);
    size_t n = std::min(size * count, r->data.size() - r->offset);
    std::memcpy(out, r->data.data() + r->offset, n);
    r->offset += n;
    return n;
}

bool send_smtp(const settings& c, const mail_message& mail, const std::string& text, std::string& error) {
    std::unique_ptr<CURL, easy_free> curl(curl_easy_init());
    if (!curl) return (error = "cannot start an SMTP session", false);
    // CURLOPT_MAIL_RCPT keeps a pointer to this list, so rcpt must live until curl_easy_perform
    // returns. String options are copied, which is why the temporary for MAIL_FROM is enough.
    std::unique_ptr<curl_slist, slist_free> rcpt(
        curl_slist_append(nullptr, envelope_address(mail.recipient).c_str()));
    reader body{text};
    char errbuf[CURL_ERROR_SIZE] = {0};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, c.smtp_url.c_str());
    bool credentials = !c.smtp_user.empty();
    if (credentials) {
        curl_easy_setopt(h, CURLOPT_USERNAME, c.smtp_user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, c.smtp_password.c_str());
    }
    // Credentials never travel in clear: with them, STARTTLS is required rather than tried.
    curl_easy_setopt(h, CURLOPT_USE_SSL, credentials ? CURLUSESSL_ALL : CURLUSESSL_TRY);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, envelope_address(c.mail_from).c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(h, CURLOPT_READFUNCTION, read_chunk);
    curl_easy_setopt(h, CURLOPT_READDATA, &body);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    // Keeps libcurl from using signals for its timeouts, which does not go together with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 30000L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK) return true;
    // The buffer can stay empty on a failure; the general text for rc then takes its place.
    error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    return false;
}

// Named by the message id, written whole then renamed: a repeat after a crash overwrites, never doubles.
bool write_outbox(const std::filesystem::path& dir, const mail_message& mail, const std::string& text,
                  std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return (error = "cannot create " + dir.string() + ": " + ec.message(), false);
    auto final_path = dir / (mail.id + ".eml");
    auto temp = dir / (mail.id + ".eml.part");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushed before the test, so a write still held in the buffer counts as failed here. The
        // block then closes the file before the rename.
        out.flush();
        if (!out) return (error = "cannot write " + temp.string(), false);
    }
    std::filesystem::rename(temp, final_path, ec);
    if (ec) return (error = "cannot move " + temp.string() + ": " + ec.message(), false);
    return true;
}

}  // namespace

mail_message make_mail(const std::string& recipient, const std::string& subject, const std::string& body) {
    mail_message m;
    m.id = new_uuid();
    m.message_id = "<" + m.id + "@quelt-desk>";
    m.recipient = recipient;
    m.subject = subject;
    m.body = body;
    return m;
}

std::string render_mail(const settings& config, const mail_message& mail, int64_t now) {
    std::string text;
    text += "Date: " + rfc_date(now) + "\r\n";
    text += "From: " + header_value(config.mail_from) + "\r\n";
    text += "To: " + header_value(mail.recipient) + "\r\n";
    text += "Subject: " + header_value(mail.subject) + "\r\n";
    text += "Message-ID: " + mail.message_id + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=utf-8\r\n";
    text += "Content-Transfer-Encoding: 8bit\r\n\r\n";
    // A "\r" is dropped and a "\n" becomes CRLF, so "a\r\nb" and "a\nb" give the same lines.
    for (char ch : mail.body) {
        if (ch == '\n')
            text += "\r\n";
        else if (ch != '\r')
            text += ch;
    }
    text += "\r\n";
    return text;
}

mailer::mailer(services& svc) : m_svc(svc) {
    // Looks for due mail twice a second; poke asks for a pass sooner.
    m_worker = std::make_unique<events::worker>(
        "mail", [this] { send_due(); }, std::chrono::milliseconds(500));
}

void mailer::poke() { m_worker->poke(); }

// Doubles the configured delay for each earlier failure, up to a minute: 1000 ms with attempts at
// 3 gives 8000 ms, so 8 seconds. The loop stops once 60000 is reached, which also keeps a large
// attempts from overflowing. Rounding up turns 1500 ms into 2 seconds, and the floor of 1 keeps a
// delay of 0 from falling due in the same second.
int64_t mailer::retry_at(const mail_message& mail) const {
    int64_t delay_ms = m_svc.config.mail_retry_ms;
    for (int64_t i = 0; i < mail.attempts && delay_ms < 60000; ++i) delay_ms *= 2;
    delay_ms = std::min<int64_t>(delay_ms, 60000);
    return m_svc.now() + std::max<int64_t>(1, (delay_ms + 999) / 1000);
}

bool mailer::deliver(const mail_message& mail, std::string& error) {
    auto text = render_mail(m_svc.config, mail, m_svc.now());
    if (m_svc.config.smtp_url.empty())
        return write_outbox(m_svc.config.data_dir / "outbox", mail, text, error);
    return send_smtp(m_svc.config, mail, text, error);
}

void mailer::send_due() {
    auto& store = m_svc.store.accounts();
    if (!m_svc.cluster->leads("mail")) return;
    // Takes at most 20 messages, so a long queue is spread over several passes.
    for (const auto& mail : store.due_mail(m_svc.now(), 20)) {
        // Each send checks again, so a lease lost meanwhile hands the rest to the new holder.
        if (!m_svc.cluster->leads("mail")) return;
        std::string error;
        if (deliver(mail, error)) {
            store.mark_mail_sent(mail.id, m_svc.now());
            continue;
        }
        std::fprintf(stderr, "mail to %s not delivered (attempt %lld): %s\n", mail.recipient.c_str(),
                     static_cast<long long>(mail.attempts + 1), error.c_str());
        // attempts is still the count before this try, so the first failure waits the plain
        // configured delay. The loop then goes on with the next message.
        store.mark_mail_failed(mail.id, retry_at(mail), error);
    }
}

}  // namespace quelt::accounts
