// Settings files of any bytes: every section and key found is read back, and a write and a delete
// rewrite the file.
#include "FuzzSupport.h"

#include "shell/IniFile.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::WriteFile(QStringLiteral("fuzz.ini"), fuzz::Bytes(data, size));
    CIniFile ini(path, 1 + static_cast<int>(size % 97));
    for (const QString& section : ini.GetSectionNames()) {
        for (const QString& key : ini.GetKeyNames(section)) {
            QString out;
            ini.GetString(section, key, out, QStringLiteral("d"), 1 + static_cast<int>(size % 13));
            ini.GetInt(section, key, 3);
        }
    }
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("a"));
    ini.DeleteSection(QStringLiteral("T"));
    return 0;
}
