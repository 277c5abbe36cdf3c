// CD+G decoding speed: the same generated 4-minute song (72,000 packets) decoded by CTctDecode and
// by FFmpeg's CD+G decoder (libavcodec), in packets per second, with their ratio at the end.
//   CTctDecode/Decode      convert into records and execute them all (what loading plus playing does)
//   CTctDecode/Playback    the same driven by 10 ms clock ticks, copying the ARGB picture on change
//   FFmpeg/Decode          one 24-byte packet per avcodec_send_packet, every frame received
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "screen/CdgStreamBuilder.h"
#include "screen/cdg/TctDecode.h"

namespace {

// Built on the first call and then shared, so all three benchmarks decode the same bytes and the
// song's creation is not repeated.
const std::vector<uint8_t>& Song()
{
    static const std::vector<uint8_t> song = cdgtest::LongSong(240);
    return song;
}

int64_t Packets()
{
    // A packet takes 24 bytes: 1,728,000 bytes make 72,000 packets. A cut-off packet at the end
    // would not be counted.
    return static_cast<int64_t>(Song().size() / 24);
}

void BM_TctDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& song = Song();
    CTctDecode decoder;
    for (auto _ : state) {
        // Loading is inside the timed loop on purpose of the measure: the rate covers converting
        // the song as well as executing it.
        decoder.LoadMemory(song.data(), song.size());
        decoder.Rewind();
        benchmark::DoNotOptimize(decoder.Decode(0xFFFFFF));
        decoder.ClearPlayedCount();
    }
    state.SetItemsProcessed(state.iterations() * Packets());
}

void BM_TctPlayback(benchmark::State& state)
{
    const std::vector<uint8_t>& song = Song();
    CTctDecode decoder;
    std::vector<uint32_t> argb(CTctDecode::kPlaneBytes);
    // 96 bytes are one sector of four packets, and 75 sectors make a second. 1,728,000 bytes are
    // 18,000 sectors, which give 24,000 ticks of 10 ms, or 240 s. Multiplying by 100 first
    // matters, as 100 / 75 alone would be 1 in whole numbers.
    const int64_t nTicks = static_cast<int64_t>(song.size() / 96) * 100 / 75;
    for (auto _ : state) {
        decoder.LoadMemory(song.data(), song.size());
        decoder.Rewind();
        for (int64_t pos = 0; pos <= nTicks; ++pos) {
            if (decoder.Decode(CTctDecode::TimeIndexOf(pos, 0)) != 0) {
                decoder.CopyToArgb(argb.data(), 255);
                decoder.ClearPlayedCount();
            }
        }
        benchmark::DoNotOptimize(argb.data());
    }
    state.SetItemsProcessed(state.iterations() * Packets());
}

void BM_FFmpegCdg(benchmark::State& state)
{
    const std::vector<uint8_t>& song = Song();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_CDGRAPHICS);
    // Checked before anything is allocated, so this early return has nothing to free.
    if (!codec) {
        state.SkipWithError("libavcodec has no CD+G decoder");
        return;
    }
    // One reference-counted buffer for the whole song, padded as libavcodec requires, so packets
    // point into it without copies.
    AVBufferRef* whole = av_buffer_alloc(static_cast<int>(song.size()) + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(whole->data, song.data(), song.size());
    std::memset(whole->data + song.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t nFrames = 0;
    for (auto _ : state) {
        // A new context for each pass starts the decoder with no picture left from the pass
        // before; opening and freeing it count in the time.
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        if (avcodec_open2(ctx, codec, nullptr) < 0) {
            state.SkipWithError("cannot open the CD+G decoder");
            avcodec_free_context(&ctx);
            // Leaves the loop instead of returning, so that the frame, packet and buffer below are
            // still freed.
            break;
        }
        for (size_t off = 0; off + 24 <= song.size(); off += 24) {
            // Each packet holds its own reference, which av_packet_unref drops again. The
            // reference in whole keeps the song's bytes alive between packets and passes.
            packet->buf = av_buffer_ref(whole);
            packet->data = whole->data + off;
            packet->size = 24;
            packet->pts = static_cast<int64_t>(off / 24);
            if (avcodec_send_packet(ctx, packet) == 0) {
                // Takes out every frame that is ready before the next send, since a decoder with
                // unread output may refuse further packets.
                while (avcodec_receive_frame(ctx, frame) == 0) {
                    ++nFrames;
                    av_frame_unref(frame);
                }
            }
            av_packet_unref(packet);
        }
        avcodec_free_context(&ctx);
    }
    benchmark::DoNotOptimize(nFrames);
    av_frame_free(&frame);
    av_packet_free(&packet);
    av_buffer_unref(&whole);
    state.SetItemsProcessed(state.iterations() * Packets());
}

BENCHMARK(BM_TctDecode)->Name("CTctDecode/Decode")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TctPlayback)->Name("CTctDecode/Playback")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpegCdg)->Name("FFmpeg/Decode")->Unit(benchmark::kMillisecond);

// Prints the usual table, remembering each benchmark's packets per second.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            const auto it = run.counters.find("items_per_second");
            // The counter exists only for benchmarks that call SetItemsProcessed. Failed runs are
            // left out, so a missing FFmpeg decoder gives no rate and no ratio. A later run of the
            // same name replaces the earlier value.
            if (it != run.counters.end() && !run.error_occurred)
                m_rates[run.benchmark_name()] = it->second.value;
        }
    }
    std::map<std::string, double> m_rates;
};

}  // namespace

int main(int argc, char** argv)
{
    // Initialize removes the flags it knows from argv, so what the next check finds is unknown to
    // the library.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // These names must match the ones given at registration. A benchmark filter can leave either
    // out, and the ratio is then not printed.
    const auto ours = reporter.m_rates.find("CTctDecode/Decode");
    const auto theirs = reporter.m_rates.find("FFmpeg/Decode");
    // 300 packets make one second, 75 sectors of four: 72,000 / 300 gives 240 s.
    std::printf("\nsong: %lld packets (%.0f s)\n", static_cast<long long>(Packets()), Packets() / 300.0);
    for (const auto& [name, rate] : reporter.m_rates)
        std::printf("%-22s %14.0f packets/s\n", name.c_str(), rate);
    if (ours != reporter.m_rates.end() && theirs != reporter.m_rates.end() && theirs->second > 0)
        std::printf("CTctDecode / FFmpeg:  %.2f x\n", ours->second / theirs->second);
    return 0;
}
