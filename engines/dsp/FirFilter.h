#pragma once
// FIR filters on 16-bit samples with 32-bit sums. Evaluation looks ahead: output frame j depends on
// input frames j .. j + length - 1, and a call yields frames - length outputs.
#include <cstdint>
#include <vector>

class fir_filter {
public:
    virtual ~fir_filter() = default;
    // Recomputes the coefficients from the filter's own design parameters.
    virtual void CalcCoeffs() = 0;

    int EvaluateStereo(std::int16_t* pDst, const std::int16_t* pSrc, int nFrames);
    int EvaluateMono(std::int16_t* pDst, const std::int16_t* pSrc, int nFrames);

    int GetLength() const { return m_nLength; }
    int GetResultShift() const { return m_nResultShift; }
    const std::int16_t* GetCoeffs() const { return m_anCoeffs; }

protected:
    explicit fir_filter(int nLength);

    int m_nLength;
    int m_nLength8;
    int m_nResultShift = 0;
    alignas(32) std::int16_t m_anCoeffs[256] = {};

private:
    // Channel-split copies of the input, so each output is one contiguous dot product.
    std::vector<std::int16_t> m_left, m_right;
};

// The rate changer's low-pass: 32 taps, sum 8192, result shift 13.
class anti_alias_filter : public fir_filter {
public:
    anti_alias_filter();
    void CalcCoeffs() override;
    // Cut-off as a fraction of the sample rate (0 .. 0.5).
    void SetCutoff(double fCutoff);
    double GetCutoff() const { return m_fCutoff; }

private:
    double m_fCutoff = 0.5;
};
