#pragma once
// The SCSI pass-through of Linux: SG_IO on the optical drives /dev/sr0, /dev/sr1, ...
// Drive /dev/srN takes index 3 + N (letter 'D' + N), so the first optical drive answers to D: as it
// does on most PCs and stored track paths keep their meaning. Opening needs read access to the
// device (membership of the "cdrom" group).
#include <QString>

#include "disc/scsi/ScsiPort.h"

class CSPTI : public IScsiPort {
public:
    // strFolder and strPrefix name the device nodes; tests point them at a folder of their own.
    explicit CSPTI(QString strFolder = QStringLiteral("/dev"), QString strPrefix = QStringLiteral("sr"));
    ~CSPTI() override;

    const char* InterfaceTag() const override { return "SPTI"; }
    std::vector<ScsiDriveSlot> FindDrives() override;
    ScsiHandle OpenDrive(const ScsiDriveSlot& slot) override;
    void CloseDrive(ScsiHandle handle) override;
    int GetAddress(ScsiHandle handle, uint8_t& port, uint8_t& target, uint8_t& lun) override;
    bool MoveTray(ScsiHandle handle, bool bOpen) override;

    static constexpr int kFirstDriveIndex = 3;
    static constexpr int kMaxDrives = 23;  // D to Z

protected:
    ScsiSendResult Send(ScsiHandle handle, const uint8_t* pCdb, int nCdbLength, int nDirection, uint8_t* pBuffer,
                        uint32_t nLength, DWORD dwTimeoutMs) override;

private:
    QString m_strFolder;
    QString m_strPrefix;
};
