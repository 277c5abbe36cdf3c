#pragma once
// The parameters of one background rip or conversion job: filled by the rip dialogs, copied whole by
// the file browser's job starter and read by its job thread. The layout is fixed at 1064 bytes.
#include <QString>

#include <cstring>

#include "platform/WinTypes.h"

enum : DWORD {
    ENCODE_JOB_CD_CAPTURE = 0,
    ENCODE_JOB_DISC_VIDEO = 1,
    ENCODE_JOB_CONVERT_AVI = 2,
    ENCODE_JOB_CONVERT_MP4 = 3,
};

struct EncodeJobParams {
    static constexpr int kTextChars = 260;

    DWORD dwSampleRate = 0;  // MP3 sample rate (44100 for a CD capture)
    DWORD dwBitrate = 0;     // MP3 bitrate in kbit/s, low 16 bits used
    DWORD dwReserved = 0;    // the CD rip dialog's CD+G flag: the CD capture writes the track's graphics too
    DWORD dwJobKind = 0;     // ENCODE_JOB_*
    DWORD dwDvd = 0;         // disc video only: 1 DVD, 0 Video CD
    DWORD dwAudioTrack = 0;  // DVD only: 0 the title's default audio, n the n-th extra stream
    char16_t szDestFolder[kTextChars] = {};
    char16_t szNamingPattern[kTextChars] = {};

    void Zero() { std::memset(this, 0, sizeof *this); }

    // Text fields keep at most 259 characters and their end mark; longer text is cut.
    static void SetText(char16_t (&field)[kTextChars], const QString& strText)
    {
        const qsizetype n = qMin<qsizetype>(strText.size(), kTextChars - 1);
        std::memcpy(field, strText.utf16(), size_t(n) * sizeof(char16_t));
        std::memset(field + n, 0, size_t(kTextChars - n) * sizeof(char16_t));
    }
    static QString Text(const char16_t (&field)[kTextChars])
    {
        qsizetype n = 0;
        while (n < kTextChars && field[n])
            ++n;
        return QString::fromUtf16(field, n);
    }
    QString DestFolder() const { return Text(szDestFolder); }
    QString NamingPattern() const { return Text(szNamingPattern); }
};

static_assert(sizeof(EncodeJobParams) == 1064, "the job record is copied whole");
