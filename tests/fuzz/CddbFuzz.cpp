// Answers of a CDDB server (sites, query and read) of any text.
#include "FuzzSupport.h"

#include "browser/list/CDDB.h"

// Gives the same text to all three answer parsers, then runs the category and host checks on
// whatever they extracted. Results are not compared.
KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Invalid UTF-8 turns into replacement characters here, so the parsers see decoded text.
    const QString answer = QString::fromUtf8(fuzz::Bytes(data, size));
    std::vector<CCDDBSite> sites;
    CCDDB::ParseSites(answer, sites);
    std::vector<CCDDBQueryResult> results;
    CCDDB::ParseQuery(answer, results);
    CCDDBRecord record;
    CCDDB::ParseRead(answer, record);
    for (const CCDDBQueryResult& r : results)
        (void)CCDDB::IsSafeCategory(r.m_strCategory);
    for (const CCDDBSite& s : sites)
        (void)CCDDB::IsSafeHost(s.m_strHost);
    return 0;
}
