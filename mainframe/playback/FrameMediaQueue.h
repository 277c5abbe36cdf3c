#pragma once
// The queue of opened songs (media sources) and the threads around it: the lock the sound timer, the
// decode-and-render thread and the UI thread share, the decode thread and the events it waits on, and
// the workers that free a source taken off the queue so that the next song need not wait for it.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CMediaSource;

// An auto-reset event a worker waits on (the decode, encode and lyric events of the frame).
class CFrameEvents {
public:
    enum : unsigned { kDecode = 1, kEncode = 2, kLyric = 4, kQuit = 8 };
    void Set(unsigned nBits);
    // Waits for any bit and takes (resets) all that are set.
    unsigned Wait();

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    unsigned m_nBits = 0;
};

class CFrameMediaQueue {
public:
    // Held while the queue changes and while a thread other than the UI thread uses the head.
    std::recursive_mutex& Lock() const { return m_csMediaSource; }

    // Each takes the lock for itself.
    int Count() const;
    CMediaSource* Head() const;
    void Append(CMediaSource* pSource);
    // The head taken off the queue (null when it is empty) and the number of sources left.
    CMediaSource* TakeHead(int* pLeft = nullptr);

    // The caller holds Lock().
    CMediaSource* HeadLocked() const { return m_arrMediaSource.empty() ? nullptr : m_arrMediaSource.front(); }
    bool IsEmptyLocked() const { return m_arrMediaSource.empty(); }
    std::size_t SizeLocked() const { return m_arrMediaSource.size(); }
    const std::vector<CMediaSource*>& SourcesLocked() const { return m_arrMediaSource; }

    // The decode-and-render thread's events (decode, encode, lyric, quit).
    void SetDecodeEvent(unsigned nBits) { m_decodeEvents.Set(nBits); }
    unsigned WaitDecodeEvent() { return m_decodeEvents.Wait(); }
    void StartDecodeThread(std::function<void()> fnRun);
    // Asks the decode thread to quit and waits for it.
    void StopDecodeThread();

    // Deletes the source on a worker of its own: decoder threads and device buffers take a moment to
    // shut down. The workers that finished are joined first.
    void FreeLater(CMediaSource* pSource);
    // Waits for every worker still freeing a source (the frame's end).
    void JoinFreeWorkers();

private:
    void PruneFreeWorkers();

    mutable std::recursive_mutex m_csMediaSource;
    std::vector<CMediaSource*> m_arrMediaSource;
    CFrameEvents m_decodeEvents;
    std::thread m_decodeThread;
    struct FreeWorker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> pDone;
    };
    std::vector<FreeWorker> m_freeThreads;
    std::mutex m_freeLock;
};
