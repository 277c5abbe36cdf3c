#pragma once
// Time-stretch by overlap-add at the best-matching offset: sequences of 82 ms, a 28 ms seek window and
// a 12 ms (power of two) overlap. Tempo is an integer x 10000.
#include <cstddef>
#include <cstdint>
#include <vector>

class tempochanger {
public:
    tempochanger();
    virtual ~tempochanger() = default;

    // Appends nFrames from pIn (which may be pOut), stretches what it can and hands out a regulated
    // number of frames into pOut; returns that number. At tempo 10000 nothing is stretched: what the
    // stretch still holds comes out first, unchanged, then the input (at most nMaxOut, by default
    // 2 x nFrames, per call).
    int Process(std::int16_t* pOut, const std::int16_t* pIn, int nFrames, int nMaxOut = 0);

    // True at tempo 10000 with nothing held: the input may pass by without a call.
    bool IsIdle() const { return m_nTempo == 10000 && m_bPassThrough && m_nOutRead == m_nOutFrames; }
    // Output frames per input frame of the stretch at its tempo (1 at tempo 10000).
    double GetRatio() const;

    void SetParameters(int nSampleRate);
    void SetTempo(std::uint32_t nTempo);
    std::uint32_t GetTempo() const { return m_nTempo; }
    void SetChannels(int nChannels);
    int GetChannels() const { return m_nChannels; }
    void Clear();

    int GetRequiredInput() const { return m_nRequired; }
    int GetOverlapLength() const { return m_nOverlap; }
    int GetSequenceLength() const { return m_nSequence; }
    int GetSeekLength() const { return m_nSeek; }
    int GetOutputChunk() const { return m_nChunk; }
    int GetBufferedInput() const { return m_nInFrames; }
    int GetBufferedOutput() const { return m_nOutFrames - m_nOutRead; }

    // The search and mixing steps (one per channel layout); the two further searches of the design
    // are never selected by the stretch and are left out.
    virtual int SeekBestOffsetStereo(const std::int16_t* pRef);
    virtual int SeekBestOffsetMono(const std::int16_t* pRef);
    virtual void OverlapStereo(std::int16_t* pOut, const std::int16_t* pIn) const;
    virtual void OverlapMono(std::int16_t* pOut, const std::int16_t* pIn) const;

private:
    void UpdateRequired();
    void PrepareReference();
    int Regulate(int nGiven) const;
    // Unity tempo: the unstretched remainder (overlap, then unread input) joins the output.
    void EnterPassThrough();
    void AppendOutput(const std::int16_t* p, int nFrames);
    std::int16_t* InFrames() { return m_in.data() + static_cast<size_t>(m_nInStart) * m_nChannels; }
    void CompactInput();
    void DropInput(int nFrames);

    std::vector<std::int16_t> m_out;  // output frames; those before m_nOutRead are already handed out
    int m_nOutFrames = 0;
    int m_nOutRead = 0;
    // Input frames from m_nInStart on; used frames are skipped over, and the rest moved to the front
    // only when an append would not fit, so a sequence does not move the whole input.
    std::vector<std::int16_t> m_in;
    int m_nInStart = 0;
    int m_nInFrames = 0;
    int m_nChannels = 2;
    int m_nRequired = 0;
    std::uint32_t m_nTempo = 10000;
    int m_nChunk = 16384 / 4;  // frames handed out at most when far ahead
    int m_nChunkBase = 16384;  // in samples
    std::vector<std::int16_t> m_overlap;
    std::vector<std::int16_t> m_ref;
    int m_nOverlap = 0;
    int m_nOverlapShift = 0;
    int m_nSlopeShift = 0;
    int m_nSeek = 0;
    int m_nSequence = 0;
    int m_nMaxOffset = 0;
    bool m_bPassThrough = false;
    // The overlap holds the frames that follow the output so far (false after Clear: silence).
    bool m_bOverlapValid = false;
    // After pass-through the first frames of input seed the overlap, so stretching rejoins the
    // passed sound without a fade from silence.
    bool m_bSeedOverlap = false;
    int m_nNextIn = 0;  // input frame that follows the overlap
};
