#pragma once
// Text conversion between wide text (QString) and UTF-8 or 8-bit code pages, a code-page guess for
// undeclared 8-bit tags, string splitting, HTML escapes for texts sent to the web back end, and the
// kilobyte text of file lists.
//
// The converters keep the result sizes the program was built around: a wide result holds at most
// 2047 UTF-16 units, an 8-bit result at most 4095 bytes; longer input is cut at a character
// boundary. Inputs given as char pointers or byte arrays end at their first NUL.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/WinTypes.h"

constexpr int kConvertBufferBytes = 4096;

QString Utf8ToWideA(const char* pszUtf8);
QString Utf8ToWide(const char* pszUtf8);
QString Utf8ToWide(const QByteArray& utf8);
QByteArray WideToUtf8(const QString& strText);
QByteArray WideToAnsi(const QString& strText);
QString AnsiToWide(const char* pszAnsi);
QString AnsiToWide(const QByteArray& ansi);
QString MultiByteToWideCP(UINT nCodePage, const char* pszText);
QString MultiByteToWideCP(UINT nCodePage, const QByteArray& text);

// Into the caller's buffer of nBufferSize bytes, NUL-terminated and cut to fit; null when a pointer
// is null, the size is below 1 or the page is unknown (the buffer then starts with a NUL).
char* WideToMultiByte(char* pszBuffer, const QString* pstrText, int nBufferSize, UINT nCodePage);

// 0 for an empty text; 949 when the first byte above 128 is above 175, not last, and followed by a
// byte above 160; else 1252.
UINT GuessCodePage(const char* pszText);
UINT GuessCodePage(const QByteArray& text);

// Pieces between occurrences of the separator's one character (empty pieces kept; a separator that
// is not exactly one character gives one piece); returns the count.
int SplitString(const QString& strText, const QString& strSeparator, QStringList& arrPieces);
// Non-empty runs between any of the delimiter characters; returns the count.
int TokenizeString(const QString& strText, const QString& strDelimiters, QStringList& arrTokens);

// & < > " ' / ` = to their entities, and back. Unescaping is one left-to-right pass, so "&amp;lt;"
// gives "&lt;".
QString HtmlEscape(const QString& strText);
QString HtmlUnescape(const QString& strText);

// byte count / 1000 (at least 1) with "," every three digits, then " KB".
void FormatKilobytes(DWORD dwBytes, QString& strOut);
