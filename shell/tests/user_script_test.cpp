/*
 * Loads the page-side bridge into a JavaScript context without a browser and plays the host's part
 * by hand. Messages the bridge posts pile up in posted, and the resolver for each one in replies
 * at the same index, so a test decides when and how a call is answered. Expectations read script
 * globals back as JSON text. Results are read in a later run call than the one that causes them,
 * because promise continuations run only after the evaluated script has finished.
 */
#include "shell/user_script.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

namespace {

// Runs the page-side bridge in a bare JavaScript context with a stand-in message handler whose
// replies the test releases one by one, the way the host answers asynchronously.
class page_bridge : public ::testing::Test {
protected:
    void SetUp() override {
        m_context = jsc_context_new();
        run(R"js(
            var window = globalThis;
            var posted = [], replies = [], log = [];
            window.webkit = { messageHandlers: { quelt: { postMessage(m) {
                posted.push(m);
                return new Promise((resolve) => replies.push(resolve));
            } } } };
            var console = { error: (...a) => log.push(a.join(' ')) };
        )js");
        run(shell::bridge_user_script(
            "quelt", {{"__QUELT_CONFIG__", {{"authUrl", "http://127.0.0.1:1"}, {"appId", "x"}}}}));
    }
    void TearDown() override { g_object_unref(m_context); }

    // Returns the value of source as JSON, so a string comes back with its quotes. A script
    // exception fails the test and is cleared, so that it does not show up again in the next call.
    // undefined has no JSON form, which gives a null text and the word undefined.
    std::string run(const std::string& source) {
        g_autoptr(JSCValue) value = jsc_context_evaluate(m_context, source.c_str(), -1);
        if (JSCException* thrown = jsc_context_get_exception(m_context)) {
            ADD_FAILURE() << jsc_exception_get_message(thrown) << " in " << source;
            jsc_context_clear_exception(m_context);
            return {};
        }
        g_autofree char* text = jsc_value_to_json(value, 0);
        return text ? text : "undefined";
    }

    JSCContext* m_context = nullptr;
};

TEST_F(page_bridge, invoke_posts_the_wire_message_and_settles_by_the_reply) {
    // The three calls are for a value, a refusal and a reply of the wrong shape; those without
    // args are posted with an empty object.
    run(R"js(
        var outcomes = [];
        __QUELT__.invoke('plugin:app|version').then((v) => outcomes.push(['value', v]));
        __QUELT__.invoke('plugin:window|set_title', { title: 'x' })
            .catch((e) => outcomes.push(['error', e instanceof Error, e.message]));
        __QUELT__.invoke('plugin:app|identifier').catch((e) => outcomes.push(['odd', e.message]));
    )js");
    EXPECT_EQ(run("posted"), R"([{"cmd":"plugin:app|version","args":{}},)"
                             R"({"cmd":"plugin:window|set_title","args":{"title":"x"}},)"
                             R"({"cmd":"plugin:app|identifier","args":{}}])");
    run(R"js(
        replies[0]({ ok: true, value: '0.1.20' });
        replies[1]({ ok: false, error: 'plugin:window|set_title not allowed' });
        replies[2](undefined);
    )js");
    EXPECT_EQ(run("outcomes"), R"([["value","0.1.20"],["error",true,"plugin:window|set_title not allowed"],)"
                               R"(["odd","no reply to plugin:app|identifier"]])");
}

TEST_F(page_bridge, listen_receives_events_sent_before_its_reply_and_unlisten_stops_them) {
    run(R"js(
        var seen = [], unlisten;
        __QUELT__.listen('deep-link://new-url', (e) => seen.push(e)).then((u) => { unlisten = u; });
    )js");
    // Handler numbers start at 1 in each new context, hence the literal 1 in the dispatch calls.
    EXPECT_EQ(run("posted[0]"),
              R"({"cmd":"plugin:event|listen","args":{"event":"deep-link://new-url","handler":1}})");
    // The host may deliver before the page has the listen reply.
    run(R"js(__QUELT__.__dispatch(1, { event: 'deep-link://new-url', id: 4, payload: ['io.quelt.queltdesk://a'] });)js");
    run("replies[0]({ ok: true, value: 4 });");
    // Forgets the callback before posting, so the late event below is dropped although the
    // unlisten message is never answered.
    run("unlisten();");
    EXPECT_EQ(run("posted[1]"),
              R"({"cmd":"plugin:event|unlisten","args":{"event":"deep-link://new-url","eventId":4}})");
    run(R"js(__QUELT__.__dispatch(1, { event: 'deep-link://new-url', id: 4, payload: ['late'] });)js");
    EXPECT_EQ(run("seen"),
              R"([{"event":"deep-link://new-url","id":4,"payload":["io.quelt.queltdesk://a"]}])");
}

TEST_F(page_bridge, a_failing_handler_is_logged_and_unknown_handlers_are_ignored) {
    // listen stores its callback before it waits, so dispatch reaches it although no reply is
    // released.
    run(R"js(
        var calls = 0;
        __QUELT__.listen('e', () => { calls++; throw new Error('bad handler'); });
        __QUELT__.__dispatch(1, { event: 'e', id: 1, payload: null });
        __QUELT__.__dispatch(99, { event: 'e', id: 2, payload: null });
    )js");
    EXPECT_EQ(run("calls"), "1");
    EXPECT_EQ(run("log.length"), "1");
}

TEST_F(page_bridge, globals_are_fixed_before_page_scripts) {
    // nlohmann::json keeps object keys sorted, so appId comes first although SetUp names authUrl
    // first.
    EXPECT_EQ(run("__QUELT_CONFIG__"), R"({"appId":"x","authUrl":"http://127.0.0.1:1"})");
    // Outside strict mode a write to a frozen object is ignored without an error, so the second
    // assignment needs no try.
    run("try { window.__QUELT__ = null; } catch (e) {} __QUELT_CONFIG__.authUrl = 'http://evil';");
    EXPECT_EQ(run("typeof __QUELT__.invoke"), "\"function\"");
    EXPECT_EQ(run("__QUELT_CONFIG__.authUrl"), "\"http://127.0.0.1:1\"");
    // A second injection (a frame reusing the global) keeps the first bridge.
    run("var first = __QUELT__;");
    run(shell::bridge_user_script("quelt", nlohmann::json::object()));
    EXPECT_EQ(run("first === __QUELT__"), "true");
}

}  // namespace
