// WM_COPYDATA messages from companion programs (the first two bytes pick the code), the console
// tools' progress lines and the touch-screen program's texts.
#include "FuzzSupport.h"

#include "remote/ParserTestFrames.h"
#include "remote/companions/ChildProcessMessages.h"
#include "remote/companions/CompanionMessages.h"
#include "remote/companions/TapboardWindow.h"

// Byte 0 picks the message code, byte 1 sets job values and the touch-screen message number, and
// the rest is the body, used raw for the message and as text for the other parsers.
KT_FUZZ_INIT(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const UINT_PTR codes[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 2001, 2002, 2003, 5};
    // Static objects keep their state between inputs, so a failure can depend on earlier ones.
    static remotetest::CCompanionTestFrame frame;
    static CCompanionMessages msgs(frame);
    msgs.m_bRemoteEnable = 1;
    const QByteArray body = fuzz::Bytes(data + 2, size - 2);
    platform::COPYDATASTRUCT cds;
    cds.dwData = codes[data[0] % std::size(codes)];
    cds.cbData = static_cast<DWORD>(body.size());
    cds.lpData = body.constData();
    msgs.OnCopyData(nullptr, &cds);
    msgs.OnSecondTimer();

    const QString line = QString::fromUtf8(body);
    CChildProcessProgress p;
    // Byte value 7 gives kind 3, 1 total byte and 2 frames; totals of 0 occur too.
    p.m_nJobKind = data[1] % 4;
    p.m_nJobTotalBytes = data[1] % 3;
    p.m_nJobTotalFrames = data[1] % 5;
    p.OnCmdLine(line);
    static CTapboardState state;
    state.Apply(1005 + data[1] % 6, line);
    CTapboardState::ParseQueue(line);
    return 0;
}
