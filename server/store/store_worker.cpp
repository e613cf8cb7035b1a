/*
 * Runs store jobs one at a time on a dedicated thread, taking them from a queue shared with the
 * owner under one mutex. Submit appends a job and wakes the thread. Run pops it, runs it without
 * the lock, and hands the returned Done to post. When the queue is empty and nothing is running,
 * Run wakes m_idle for Drain. The destructor sets m_stopping, lets Run empty the queue, and joins.
 */
#include "store/store_worker.h"

#include <utility>

namespace qfpy::server {

// The thread starts inside the initializer list. m_thread is declared last, so every member Run
// uses already exists.
StoreWorker::StoreWorker(PlayerStore& store, Post post)
    : m_store(store)
    , m_post(std::move(post))
    , m_thread([this] { Run(); })
{
}

StoreWorker::~StoreWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void StoreWorker::Submit(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

std::size_t StoreWorker::Pending() const
{
    const std::lock_guard lock(m_mutex);
    return m_jobs.size() + m_running;
}

void StoreWorker::Drain()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
}

void StoreWorker::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // stopping, and nothing left to write
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        ++m_running;
        lock.unlock();
        // The job runs without the lock, so Submit and Pending do not wait on a slow database.
        Done done = job(m_store);
        lock.lock();
        // A result for an owner that is going away is dropped; the write itself has happened.
        if (done && !m_stopping) {
            lock.unlock();
            // post is also called without the lock, so it may call Submit without deadlocking.
            m_post(std::move(done));
            lock.lock();
        }
        --m_running;
        if (m_jobs.empty() && m_running == 0)
            m_idle.notify_all();
    }
}

} // namespace qfpy::server
