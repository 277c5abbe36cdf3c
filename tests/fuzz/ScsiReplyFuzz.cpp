// Replies of a disc drive (inquiry, disc and track information, tables of contents, mode pages,
// sense data) of any bytes and length; the buffer is exactly the reply, so any read past it shows.
#include "FuzzSupport.h"

#include <vector>

#include "disc/scsi/SCSI.h"
#include "disc/scsi/ScsiReply.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* p = size ? bytes.data() : nullptr;
    SCSIDEVICE dev;
    if (size)
        scsi::ParseInquiry(p, size, dev);
    scsi::ParseDiscState(p, size);
    scsi::TrackInformation info;
    scsi::ParseTrackInformation(p, size, info);
    scsi::TocReply toc;
    scsi::ParseToc(p, size, toc);
    size_t nVisited = 0;
    scsi::WalkModePages(p, size, [&](const uint8_t* page, size_t nAvail) {
        if (page + nAvail > p + size)
            __builtin_trap();
        scsi::DecodeCapabilitiesPage(page, nAvail, dev);
        scsi::DecodeCapabilitySpeeds(page, nAvail, dev);
        return ++nVisited < 1000;
    });
    uint8_t fixed[14];
    scsi::NormaliseSense(p, static_cast<int>(size), fixed);
    return 0;
}
