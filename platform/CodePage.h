#pragma once
// Conversion between UTF-16 text and 8-bit code pages. Linux has no system code page, so the
// "ANSI" page of stored files is a setting (default 1252).
#include <QByteArray>
#include <QString>

#include "platform/WinTypes.h"

namespace platform {

// The page that CP_ACP stands for.
UINT SystemCodePage();
void SetSystemCodePage(UINT nCodePage);

// True when the page is known (UTF-8 and the Windows pages the converter carries).
bool IsCodePageSupported(UINT nCodePage);

// Bytes in the page to UTF-16. Undecodable bytes of a single-byte page map to U+00XX so that a
// round trip keeps them; in a multi-byte page they become U+FFFD. pnBad (optional) counts them.
QString DecodeCodePage(const QByteArray& bytes, UINT nCodePage, int* pnBad = nullptr);

// UTF-16 to bytes in the page. Characters the page lacks become '?'; pbLossless (optional) says
// whether every character was kept.
QByteArray EncodeCodePage(const QString& text, UINT nCodePage, bool* pbLossless = nullptr);

}  // namespace platform
