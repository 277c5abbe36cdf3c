/*
 * Holds the opened sources in a vector, oldest first, as raw pointers behind a recursive lock, and
 * runs the threads around it. A source goes in through Append, comes out through TakeHead, which
 * leaves its deletion to the caller, and can then go to FreeLater. The decode thread sleeps on an
 * event mask until bits are set. Free workers have a lock of their own, so deleting a source
 * doesn't hold up the queue.
 */
#include "mainframe/playback/FrameMediaQueue.h"

#include <chrono>
#include <exception>

#include "mainframe/playback/MediaSource.h"
#include "shell/Log.h"

// ---- events ------------------------------------------------------------------------------------------

void CFrameEvents::Set(unsigned nBits)
{
    {
        std::lock_guard lock(m_lock);
        // Bits add up until they are taken: kDecode then kLyric before the next Wait gives 5,
        // while setting kDecode twice still wakes the waiter once.
        m_nBits |= nBits;
    }
    m_cv.notify_one();
}

unsigned CFrameEvents::Wait()
{
    std::unique_lock lock(m_lock);
    // The test on the mask catches bits set before the wait began and ignores spurious wakeups.
    m_cv.wait(lock, [this] { return m_nBits != 0; });
    const unsigned n = m_nBits;
    m_nBits = 0;
    return n;
}

// ---- the queue -----------------------------------------------------------------------------------------

int CFrameMediaQueue::Count() const
{
    std::lock_guard lock(m_csMediaSource);
    return static_cast<int>(m_arrMediaSource.size());
}

// The lock covers only the read, so a thread that goes on to use the pointer must hold Lock()
// throughout, or the source may be taken and freed meanwhile.
CMediaSource* CFrameMediaQueue::Head() const
{
    std::lock_guard lock(m_csMediaSource);
    return m_arrMediaSource.empty() ? nullptr : m_arrMediaSource.front();
}

void CFrameMediaQueue::Append(CMediaSource* pSource)
{
    std::lock_guard lock(m_csMediaSource);
    m_arrMediaSource.push_back(pSource);
}

CMediaSource* CFrameMediaQueue::TakeHead(int* pLeft)
{
    std::lock_guard lock(m_csMediaSource);
    // On an empty queue *pLeft stays unwritten, so callers check the result first.
    if (m_arrMediaSource.empty())
        return nullptr;
    CMediaSource* pSource = m_arrMediaSource.front();
    m_arrMediaSource.erase(m_arrMediaSource.begin());
    if (pLeft)
        *pLeft = static_cast<int>(m_arrMediaSource.size());
    return pSource;
}

// ---- the decode thread ---------------------------------------------------------------------------------

void CFrameMediaQueue::StartDecodeThread(std::function<void()> fnRun)
{
    m_decodeThread = std::thread(std::move(fnRun));
}

void CFrameMediaQueue::StopDecodeThread()
{
    m_decodeEvents.Set(CFrameEvents::kQuit);
    if (m_decodeThread.joinable())
        m_decodeThread.join();
}

// ---- the free workers ----------------------------------------------------------------------------------

void CFrameMediaQueue::PruneFreeWorkers()
{
    std::lock_guard lock(m_freeLock);
    for (auto it = m_freeThreads.begin(); it != m_freeThreads.end();) {
        // The flag is the worker's last step, so this join hardly blocks; unfinished workers stay
        // for a later pass.
        if (it->pDone->load()) {
            it->thread.join();
            it = m_freeThreads.erase(it);
        } else {
            ++it;
        }
    }
}

void CFrameMediaQueue::FreeLater(CMediaSource* pSource)
{
    PruneFreeWorkers();
    auto pDone = std::make_shared<std::atomic<bool>>(false);
    auto fnFree = [pSource, pDone] {
        const auto t0 = std::chrono::steady_clock::now();
        delete pSource;
        PrintMessage(
            "********** free::PlaySoundFile(%d) **********\n",
            static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count()));
        pDone->store(true);
    };
    // std::thread throws when the system can't start one; the source is then deleted here, on the
    // caller's thread.
    try {
        std::lock_guard lock(m_freeLock);
        m_freeThreads.push_back({std::thread(fnFree), pDone});
    } catch (const std::exception&) {
        fnFree();
    }
}

void CFrameMediaQueue::JoinFreeWorkers()
{
    // Workers never take m_freeLock, so joining under it can't deadlock.
    std::lock_guard lock(m_freeLock);
    for (FreeWorker& w : m_freeThreads)
        if (w.thread.joinable())
            w.thread.join();
    m_freeThreads.clear();
}
