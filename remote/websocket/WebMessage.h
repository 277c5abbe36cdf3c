#pragma once
// The JSON envelope of every text frame on the link to the web back end, in both directions:
// {"clientId", "key", "operation", "id"?, "data"}. What the player writes is compact UTF-8 with the
// object members in ascending byte order of their names, followed by one line feed.
//
// Frames from the back end are outside input: they are size-capped, depth-capped and read with type
// checks, so a wrong type reads as missing rather than throwing.
#include <QByteArray>
#include <QString>

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lists/ItemInfo.h"

// The player's own client id on the link.
inline constexpr const char kszWebClientId[] = "localhost";

// The largest frame the player reads (bytes) and the deepest nesting it accepts.
inline constexpr int kWebMessageMaxBytes = 4 * 1024 * 1024;
inline constexpr int kWebMessageMaxDepth = 64;

struct WebMessage {
    std::string strClientId;
    std::string strKey;
    std::string strOperation;  // trimmed of blanks when read
    bool bHasId = false;
    int64_t llId = 0;
    Json::Value data;  // null when absent
};

namespace webmsg {

// Compact text of a value, members sorted by name, plus "\n".
std::string WriteJson(const Json::Value& root);

// Reads one JSON value from a text (whatever its line ends); false with a reason when the text is
// empty, too large, too deep or not JSON.
bool ParseJson(const QByteArray& text, Json::Value& out, std::string* pstrError = nullptr);

// Reads an envelope; false (with a reason) when the text is not a JSON object. Members of the wrong
// type read as absent.
bool ParseWebMessage(const QByteArray& text, WebMessage& msg, std::string* pstrError = nullptr);

// Typed member reads that never throw: the default when the member is missing or of another type.
std::string GetString(const Json::Value& obj, const char* pszName, const std::string& strDefault = {});
int64_t GetInt64(const Json::Value& obj, const char* pszName, int64_t nDefault = 0);
int GetInt(const Json::Value& obj, const char* pszName, int nDefault = 0);
bool GetBool(const Json::Value& obj, const char* pszName, bool bDefault = false);
bool Has(const Json::Value& obj, const char* pszName);

// A wide text as a JSON string (UTF-8).
Json::Value Utf8Value(const QString& strText);

// The data object of a queue insert (bInsert) or delete message for a queue record: id, rank 99,
// pitch, tempo, number, title, artist, customer (HTML-escaped), and for an insert of a "Diskdata" or
// "LocalData" entry also album, file and path.
Json::Value QueueEntryData(const _ITEMINFO& item, bool bInsert);

// The whole texts the queue writers send.
std::string QueueInsertText(const _ITEMINFO& item, const std::string& strClientId = kszWebClientId);
std::string QueueDeleteText(const _ITEMINFO& item, const std::string& strClientId = kszWebClientId);
std::string QueueOrderText(const std::vector<int64_t>& arrIds, const std::string& strClientId = kszWebClientId);

// {"clientId", "data", "key":"command", "operation"} as text.
std::string CommandText(const std::string& strOperation, const Json::Value& data,
                        const std::string& strClientId = kszWebClientId);

}  // namespace webmsg
