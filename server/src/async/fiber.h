#pragma once

#include <functional>
#include <memory>

#include "async/work_tally.h"

namespace quelt::async {

// Runs a function on the caller's home executor.
using poster = std::function<void(std::function<void()>)>;
// Continues a suspended fiber; call it once, from any thread.
using resume_fn = std::function<void()>;

// Work run on a stack of its own so that it can wait for another thread (the database writer, the
// password hasher) without holding the network thread it started on. Synchronous code below it is
// unchanged: a call that would block suspends the fiber instead, and the fiber continues on its
// home once the other thread has answered.
class fiber_task : public std::enable_shared_from_this<fiber_task> {
public:
    fiber_task(std::function<void()> work, poster home);
    ~fiber_task();

    // Runs until the work finishes or first suspends; true when it finished. Call on the home.
    bool start();
    // Called on the home once the work has finished, when start() returned false.
    void on_finish(std::function<void()> done);
    // What the work has cost so far.
    const work_tally& work() const;

private:
    struct state;
    friend bool suspend(const std::function<void(resume_fn)>& start);
    friend work_tally* current_work();
    void resume_here();
    std::unique_ptr<state> m;
};

// True inside a fiber_task's work.
bool in_fiber();
// Inside a fiber: switches away, then calls `start` with the fiber's resume function, and returns
// once that has been called. Outside a fiber: returns false without calling `start`.
bool suspend(const std::function<void(resume_fn)>& start);

}  // namespace quelt::async
