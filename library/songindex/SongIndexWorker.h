#pragma once
// The song index built beside the window: a build of a library of 200,000 songs writes tens of
// megabytes, so it runs on a thread of its own over a copy of the records, and the window's thread
// only takes the copy and, when the build is done, carries out what the build asked of its host.
//
// The thread never calls the host. What the builder reads of it is read before the thread starts;
// what it asks of it (profile entries, the recorder list, the favourites index, the progress dialog)
// travels in posted messages to the window, whose WindowProc hands each payload to RunHostCalls.
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "library/songindex/SongIndex.h"
#include "platform/Messages.h"

class CSongIndexWorker {
public:
    using HostCall = std::function<void(CSongIndexHost&)>;
    // What a finished build leaves: the songbook path (empty when none was written), the numbers of
    // number entry, and the host calls it made, in their order.
    struct Built {
        QString strSongbook;
        SongIndexState state;
        std::vector<HostCall> hostCalls;
    };

    CSongIndexWorker() = default;
    CSongIndexWorker(const CSongIndexWorker&) = delete;
    CSongIndexWorker& operator=(const CSongIndexWorker&) = delete;
    ~CSongIndexWorker() { Wait(); }

    // Posted to the window: progress (payload HostCall) and the end of a build (payload Built).
    static UINT ProgressMessage();
    static UINT BuiltMessage();

    // Starts a build on a thread of its own; the host is read here, on the window's thread, and the
    // builder's settings (reading tables, converter) are taken from config. A forced build (one a
    // person asked for) shows its progress; the start's does not. A build still running
    // is waited for first.
    void Start(HWND hWnd, CSongIndexRows rows, const QString& strListFile, BOOL bForce, CSongIndexHost& host,
               const CSongIndexBuilder& config);
    // Waits for the thread of the last build (its message may still be on its way).
    void Wait();

private:
    std::thread m_thread;
};
