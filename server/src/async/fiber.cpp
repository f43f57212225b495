#include "async/fiber.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <cstdio>
#include <mutex>
#include <vector>

namespace quelt::async {
namespace ctx = boost::context;
namespace {

// Handlers ran on 8 MiB thread stacks; none recurses deeply, and a guard page turns an overflow
// into a fault rather than corruption.
constexpr size_t stack_size = 1024 * 1024;
constexpr size_t kept_stacks = 64;

// Stacks are kept for reuse: mapping one per request would cost the fast routes their speed.
class stack_pool {
public:
    ctx::stack_context take() {
        {
            std::lock_guard lock(m_mutex);
            if (!m_free.empty()) {
                auto sc = m_free.back();
                m_free.pop_back();
                return sc;
            }
        }
        return ctx::protected_fixedsize_stack(stack_size).allocate();
    }
    void give_back(ctx::stack_context& sc) {
        {
            std::lock_guard lock(m_mutex);
            if (m_free.size() < kept_stacks) {
                m_free.push_back(sc);
                return;
            }
        }
        ctx::protected_fixedsize_stack(stack_size).deallocate(sc);
    }

private:
    std::mutex m_mutex;
    std::vector<ctx::stack_context> m_free;
};

stack_pool& stacks() {
    static auto* pool = new stack_pool();  // outlives every fiber, also those left at exit
    return *pool;
}

struct pooled_stack {
    ctx::stack_context allocate() { return stacks().take(); }
    void deallocate(ctx::stack_context& sc) noexcept { stacks().give_back(sc); }
};

thread_local fiber_task* t_current = nullptr;

}  // namespace

struct fiber_task::state {
    std::function<void()> work;
    poster home;
    ctx::fiber fiber;
    ctx::fiber caller;
    std::function<void(resume_fn)> pending;
    std::function<void()> done;
    bool finished = false;
    work_tally tally;
};

fiber_task::fiber_task(std::function<void()> work, poster home) : m(std::make_unique<state>()) {
    m->work = std::move(work);
    m->home = std::move(home);
}

fiber_task::~fiber_task() {
    // A fiber still suspended here belongs to a stopped io_context at exit: unwinding its stack
    // would run handler code with nothing left underneath, so it is left as it is.
    if (m->fiber) new ctx::fiber(std::move(m->fiber));
}

bool fiber_task::start() {
    m->fiber = ctx::fiber(std::allocator_arg, pooled_stack{}, [this](ctx::fiber&& caller) {
        m->caller = std::move(caller);
        try {
            m->work();
        } catch (const ctx::detail::forced_unwind&) {
            throw;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "uncaught in fiber: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "uncaught in fiber\n");
        }
        m->finished = true;
        return std::move(m->caller);
    });
    resume_here();
    return m->finished;
}

void fiber_task::on_finish(std::function<void()> done) { m->done = std::move(done); }

void fiber_task::resume_here() {
    auto* previous = t_current;
    t_current = this;
    m->fiber = std::move(m->fiber).resume();
    t_current = previous;
    if (m->finished) {
        if (auto done = std::move(m->done)) done();
        return;
    }
    // The fiber has switched away: only now may another thread be told to continue it.
    auto start = std::move(m->pending);
    m->pending = nullptr;
    auto self = shared_from_this();
    start([self] { self->m->home([self] { self->resume_here(); }); });
}

bool in_fiber() { return t_current != nullptr; }

const work_tally& fiber_task::work() const { return m->tally; }

work_tally* current_work() { return t_current ? &t_current->m->tally : nullptr; }

bool suspend(const std::function<void(resume_fn)>& start) {
    fiber_task* self = t_current;
    if (!self) return false;
    self->m->pending = start;
    self->m->caller = std::move(self->m->caller).resume();
    return true;
}

}  // namespace quelt::async
