#pragma once
// Release signatures: the manifest of a release is signed with the maker's Ed25519 key. An
// installation trusts only releases whose manifest carries a signature ("manifest.sha256.sig") by the
// maker's public key installed beside the programs ("upgrade-signing.pub"); without that key file
// nothing is trusted. The private key never enters the repository: the release build reads it from
// a path it is given, and a development build makes a key pair of its own in its build folder.
#include <QByteArray>
#include <QString>

constexpr const char* kszManifestSignature = "manifest.sha256.sig";
#ifndef KT_RELEASE_KEY_NAME
#define KT_RELEASE_KEY_NAME "upgrade-signing.pub"
#endif
constexpr const char* kszReleaseKeyFile = KT_RELEASE_KEY_NAME;
constexpr int kReleaseKeyBytes = 32;
constexpr int kReleaseSignatureBytes = 64;

// The raw bytes of a key or signature file: its first line as base64 or hex; empty when it does not
// hold exactly nBytes.
QByteArray DecodeKeyText(const QByteArray& text, int nBytes);

// True when the signature (raw, 64 bytes) is the key's (raw, 32 bytes) over the message.
bool VerifyReleaseSignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

// The public half of a private key, and a signature by it (raw bytes; empty for a bad key).
QByteArray ReleasePublicKeyOf(const QByteArray& privateKey);
QByteArray SignReleaseMessage(const QByteArray& message, const QByteArray& privateKey);

// The key or signature held by a file (nBytes raw); false with the reason when the file is missing,
// unreadable or damaged.
bool ReadKeyFile(const QString& strPath, int nBytes, QByteArray& key, QString& strError);

// The one check every installer runs: the message must carry a signature (in strSignatureFile) by the
// installed public key (strKeyFile). Missing key file, missing or bad signature: false with a reason
// meant for the log and the user.
bool VerifyWithInstalledKey(const QByteArray& message, const QString& strSignatureFile, const QString& strKeyFile,
                            QString& strError);
