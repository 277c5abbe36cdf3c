#pragma once
// A named lock that one process of the user holds at a time: the single-instance guard. It is a lock
// file in the runtime folder held with flock, so it is released by the system when the holder ends,
// even after a crash. Child processes do not inherit it.
#include <QString>

namespace platform {

class CInstanceLock {
public:
    enum class Result { Acquired, HeldElsewhere, Failed };

    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Takes the lock of that name without waiting. HeldElsewhere when another process holds it;
    // Failed when the lock file cannot be made (the log says why).
    Result Acquire(const QString& strName);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    QString Path() const { return m_strPath; }

private:
    int m_fd = -1;
    QString m_strPath;
};

}  // namespace platform
