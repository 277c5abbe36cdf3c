#include "disc/cdg/RsDecode.h"

#include <cstring>

#include "shell/Log.h"

namespace {

constexpr uint8_t kZeroLog = 63;  // log form of the value 0
constexpr int kMaxParity = 4;

}  // namespace

CRsDecode::CRsDecode()
{
    Reset();
}

CRsDecode::~CRsDecode() = default;

void CRsDecode::Reset()
{
    std::memset(m_ring, 0, sizeof(m_ring));
    std::memset(m_decoded, 0, sizeof(m_decoded));
    m_nReadPos = 0;
    m_nWritePos = 0;
    m_nLastStatus = kPackClean;
    m_stats = Stats{};
    MakeGaloisTables();
}

void CRsDecode::MakeGaloisTables()
{
    std::memset(m_antilog, 0, sizeof(m_antilog));
    std::memset(m_log, 0, sizeof(m_log));
    static const uint8_t kPoly[7] = {1, 1, 0, 0, 0, 0, 1};  // x^6 + x + 1, constant term first
    std::memcpy(m_poly, kPoly, sizeof(m_poly));
    for (int i = 0; i < 6; ++i) {
        m_antilog[i] = static_cast<uint8_t>(1 << i);
        m_log[1 << i] = static_cast<uint8_t>(i);
        if (m_poly[i])
            m_antilog[6] ^= static_cast<uint8_t>(1 << i);
    }
    m_log[m_antilog[6]] = 6;
    for (int i = 7; i < 63; ++i) {
        const uint8_t prev = m_antilog[i - 1];
        m_antilog[i] = prev >= 32 ? static_cast<uint8_t>(((prev ^ 32) << 1) ^ m_antilog[6])
                                  : static_cast<uint8_t>(prev << 1);
        m_log[m_antilog[i]] = static_cast<uint8_t>(i);
    }
    m_log[0] = kZeroLog;
    m_antilog[63] = 0;
}

uint8_t CRsDecode::Mul(uint8_t a, uint8_t b) const
{
    if (a == 0 || b == 0)
        return 0;
    return m_antilog[(m_log[a] + m_log[b]) % 63];
}

uint8_t CRsDecode::Div(uint8_t a, uint8_t b) const
{
    if (a == 0 || b == 0)
        return 0;
    return m_antilog[(m_log[a] + 63 - m_log[b]) % 63];
}

uint8_t CRsDecode::Pow(int e) const
{
    e %= 63;
    if (e < 0)
        e += 63;
    return m_antilog[e];
}

void CRsDecode::PutSubcode(const uint8_t* pSubcode96)
{
    std::memcpy(m_ring + m_nWritePos, pSubcode96, kSectorSubcodeBytes);
    m_nWritePos += kSectorSubcodeBytes;
    if (m_nWritePos >= kRingBytes)
        m_nWritePos -= kRingBytes;
}

int CRsDecode::BufferedPacks() const
{
    int nBytes = m_nWritePos - m_nReadPos;
    if (nBytes < 0)
        nBytes += kRingBytes;
    return nBytes / kPackBytes;
}

bool CRsDecode::HasPacks() const
{
    return BufferedPacks() > 8;
}

int CRsDecode::DecodePacks(uint8_t* pOut)
{
    int nBytes = 0;
    const uint64_t nFailedBefore = m_stats.nUncorrectableP;
    while (HasPacks()) {
        DecodePack();
        m_nReadPos += kPackBytes;
        if (m_nReadPos >= kRingBytes)
            m_nReadPos -= kRingBytes;
        std::memcpy(pOut + nBytes, m_decoded, kPackBytes);
        nBytes += kPackBytes;
    }
    const uint64_t nFailed = m_stats.nUncorrectableP - nFailedBefore;
    if (nFailed > 0)
        PrintMessage("CRsDecode: %llu of %d subcode packs could not be corrected\n",
                     static_cast<unsigned long long>(nFailed), nBytes / kPackBytes);
    return nBytes;
}

int CRsDecode::DecodePack()
{
    // Symbol j of a pack was sent j mod 8 packs later.
    for (int j = 0; j < kPackBytes; ++j) {
        int nOffset = m_nReadPos + kPackBytes * (j % 8);
        if (nOffset >= kRingBytes)
            nOffset -= kRingBytes;
        m_decoded[j] = m_ring[nOffset + j] & 0x3F;
    }
    auto swap = [this](int a, int b) {
        const uint8_t t = m_decoded[a];
        m_decoded[a] = m_decoded[b];
        m_decoded[b] = t;
    };
    swap(1, 18);
    swap(2, 5);
    swap(3, 23);

    ++m_stats.nPacks;
    uint8_t syndromes[kMaxParity + 1];
    if (CheckSyndromes(m_decoded, syndromes, 24, 20) == 0) {
        ++m_stats.nClean;
        m_nLastStatus = kPackClean;
        return 1;
    }
    // A true correction leaves a pack that passes Q too; one that does not is a miscorrection of a
    // pattern beyond P's reach, and is undone.
    uint8_t corrected[kPackBytes];
    std::memcpy(corrected, m_decoded, kPackBytes);
    uint8_t syndromesQ[kMaxParity + 1];
    const int nFixed = CorrectErrors(corrected, syndromes, 24, 20);
    if (nFixed >= 0 && CheckSyndromes(corrected, syndromesQ, 4, 2) == 0) {
        std::memcpy(m_decoded, corrected, kPackBytes);
        ++m_stats.nCorrectedP;
        m_stats.nCorrectedSymbols += static_cast<uint64_t>(nFixed);
        m_nLastStatus = kPackCorrectedP;
        return 1;
    }
    // P could not clear the pack, and left it untouched; at least keep command and instruction right.
    ++m_stats.nUncorrectableP;
    if (CheckSyndromes(m_decoded, syndromes, 4, 2) == 0) {
        m_nLastStatus = kPackHeaderCleanQ;
        return 1;
    }
    const int nFixedQ = CorrectErrors(m_decoded, syndromes, 4, 2);
    if (nFixedQ >= 0) {
        ++m_stats.nCorrectedQ;
        m_nLastStatus = kPackHeaderCorrectedQ;
        return 1;
    }
    ++m_stats.nFailed;
    m_nLastStatus = kPackFailed;
    return 0;
}

int CRsDecode::CheckSyndromes(const uint8_t* pSymbols, uint8_t* pSyndromes, int n, int k) const
{
    // Syndrome j (1..m) is r(alpha^(j-1)), symbol 0 being the coefficient of x^(n-1) (Horner).
    const int m = n - k;
    bool bClean = true;
    for (int j = 1; j <= m; ++j) {
        uint8_t s = 0;
        const uint8_t root = Pow(j - 1);
        for (int i = 0; i < n; ++i)
            s = static_cast<uint8_t>(Mul(s, root) ^ (pSymbols[i] & 0x3F));
        pSyndromes[j] = m_log[s];
        if (s != 0)
            bClean = false;
    }
    pSyndromes[0] = kZeroLog;
    return bClean ? 0 : -1;
}

int CRsDecode::CorrectErrors(uint8_t* pSymbols, const uint8_t* pSyndromes, int n, int k) const
{
    const int m = n - k;
    if (m <= 0 || m > kMaxParity || n > 63)
        return -1;
    uint8_t S[kMaxParity];  // S[j] = r(alpha^j), polynomial form
    for (int j = 0; j < m; ++j)
        S[j] = m_antilog[pSyndromes[j + 1]];

    // Berlekamp-Massey: the shortest locator C(x) that generates the syndromes.
    uint8_t C[kMaxParity + 1] = {1};
    uint8_t B[kMaxParity + 1] = {1};
    int L = 0;
    int nShift = 1;
    uint8_t b = 1;
    for (int r = 0; r < m; ++r) {
        uint8_t d = S[r];
        for (int i = 1; i <= L; ++i)
            d ^= Mul(C[i], S[r - i]);
        if (d == 0) {
            ++nShift;
            continue;
        }
        const uint8_t coef = Div(d, b);
        uint8_t T[kMaxParity + 1];
        std::memcpy(T, C, sizeof(T));
        for (int i = 0; i + nShift <= m; ++i)
            C[i + nShift] ^= Mul(coef, B[i]);
        if (2 * L <= r) {
            L = r + 1 - L;
            std::memcpy(B, T, sizeof(B));
            b = d;
            nShift = 1;
        } else {
            ++nShift;
        }
    }
    int nDegree = 0;
    for (int i = m; i > 0; --i)
        if (C[i]) {
            nDegree = i;
            break;
        }
    // More errors than the code can correct, or a locator that is not of the length found.
    if (L == 0 || 2 * L > m || nDegree != L)
        return -1;

    // Chien search over the n positions: symbol p sits at x^(n-1-p), locator X = alpha^(n-1-p).
    int nPositions[kMaxParity];
    uint8_t nLocators[kMaxParity];
    int nRoots = 0;
    for (int p = 0; p < n; ++p) {
        const int e = n - 1 - p;
        const uint8_t xInv = Pow(-e);
        uint8_t v = 0;
        uint8_t power = 1;
        for (int i = 0; i <= nDegree; ++i) {
            v ^= Mul(C[i], power);
            power = Mul(power, xInv);
        }
        if (v == 0) {
            if (nRoots == kMaxParity)
                return -1;
            nPositions[nRoots] = p;
            nLocators[nRoots] = Pow(e);
            ++nRoots;
        }
    }
    // Roots that fall outside this shortened code mean the pattern is beyond correction.
    if (nRoots != nDegree)
        return -1;

    // Evaluator Omega = S(x) C(x) mod x^m, then Forney (first root alpha^0): e = X Omega(X^-1) / C'(X^-1).
    uint8_t Omega[kMaxParity] = {0};
    for (int i = 0; i < m; ++i)
        for (int j = 0; j <= i && j <= nDegree; ++j)
            Omega[i] ^= Mul(S[i - j], C[j]);
    uint8_t nValues[kMaxParity];
    for (int r = 0; r < nRoots; ++r) {
        const uint8_t X = nLocators[r];
        const uint8_t xInv = Div(1, X);
        uint8_t num = 0;
        uint8_t power = 1;
        for (int i = 0; i < m; ++i) {
            num ^= Mul(Omega[i], power);
            power = Mul(power, xInv);
        }
        uint8_t den = 0;
        power = 1;  // xInv^(t) for the odd coefficients C[t+1]
        for (int t = 0; t + 1 <= nDegree; t += 2) {
            den ^= Mul(C[t + 1], power);
            power = Mul(power, Mul(xInv, xInv));
        }
        if (den == 0)
            return -1;
        nValues[r] = Mul(X, Div(num, den));
        if (nValues[r] == 0)
            return -1;
    }
    for (int r = 0; r < nRoots; ++r)
        pSymbols[nPositions[r]] ^= nValues[r];
    return nRoots;
}
