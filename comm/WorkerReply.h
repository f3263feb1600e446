#pragma once
// A worker thread's answer to an object on the window's thread that may stop waiting for it. The
// worker posts its answer to a receiver; the waiting object abandons the wait before the receiver
// goes, and from then on nothing more is posted to the receiver and the answer is dropped unheard.
#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>
#include <utility>

namespace comm {

template <typename Done>
class CWorkerReply
{
public:
    explicit CWorkerReply(Done done) : m_done(std::move(done)) {}

    // From the worker: hear(done) runs on the receiver's thread, unless the wait has been
    // abandoned by then. Posted under the mutex, so nothing reaches a receiver once abandoned.
    template <typename Hear>
    static void Post(const std::shared_ptr<CWorkerReply> &reply, QObject *pReceiver, Hear hear)
    {
        const std::lock_guard lock(reply->m_mutex);
        if (reply->m_bAbandoned)
            return;
        QMetaObject::invokeMethod(
            pReceiver,
            [reply, hear = std::move(hear)]() mutable {
                if (reply->m_bAbandoned || !reply->m_done)
                    return;
                // done may end the waiting object, and with it this reply's last owner but one.
                Done done = std::exchange(reply->m_done, nullptr);
                hear(done);
            },
            Qt::QueuedConnection);
    }

    // From the waiting object, on the receiver's thread.
    void Abandon()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_bAbandoned = true;
        }
        // What done holds (a transfer's state, a busy scope) is released on this thread.
        m_done = nullptr;
    }

    // From the worker: nobody waits any more.
    bool Abandoned()
    {
        const std::lock_guard lock(m_mutex);
        return m_bAbandoned;
    }

private:
    std::mutex m_mutex;
    bool m_bAbandoned = false; // written on the receiver's thread, under the mutex
    Done m_done;               // called, moved and dropped on the receiver's thread only
};

} // namespace comm
