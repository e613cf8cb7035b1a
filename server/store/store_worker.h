#pragma once

// A store used from its own thread, so that a slow or locked database never holds up the event
// loop. Jobs run in the order they were given, one at a time, on the worker's thread; each
// returns what is to be done with its result, and that runs on the owner's thread through
// `post`. The store belongs to the worker from its construction on: nothing else may touch it.
//
// The destructor finishes every job still queued (their results are dropped: the owner is
// going away), so no write given to the worker is lost on a normal stop.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "store/store.h"

namespace qfpy::server {

class StoreWorker {
public:
    using Done = std::function<void()>;
    // Runs on the worker's thread; what it returns runs on the owner's (may be empty).
    using Job = std::function<Done(PlayerStore&)>;
    using Post = std::function<void(Done)>;

    StoreWorker(PlayerStore& store, Post post);
    ~StoreWorker();
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    void Submit(Job job);
    // Jobs given and not yet finished on the worker (those running included).
    std::size_t Pending() const;
    // Blocks until every job given so far has run.
    void Drain();

private:
    void Run();

    PlayerStore& m_store;
    Post m_post;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    std::size_t m_running = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace qfpy::server
