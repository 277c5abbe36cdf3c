#pragma once
// Release signatures: the manifest of a release is signed with the maker's Ed25519 key. An
// installation that holds the maker's public key ("upgrade-signing.pub" in the program folder)
// installs only releases whose manifest carries a matching signature ("manifest.sha256.sig").
#include <QByteArray>

constexpr const char* kszManifestSignature = "manifest.sha256.sig";
constexpr const char* kszReleaseKeyFile = "upgrade-signing.pub";
constexpr int kReleaseKeyBytes = 32;
constexpr int kReleaseSignatureBytes = 64;

// The raw bytes of a key or signature file: its first line as base64 or hex; empty when it does not
// hold exactly nBytes.
QByteArray DecodeKeyText(const QByteArray& text, int nBytes);

// True when the signature (raw, 64 bytes) is the key's (raw, 32 bytes) over the message.
bool VerifyReleaseSignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);
