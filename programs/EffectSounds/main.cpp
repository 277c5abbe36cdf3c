// Writes the player's effect sounds into the folder it is given: "BELL2.wav" (a struck bell) and
// "doorbell.wav" (a two-note door chime), synthesized here as 44.1 kHz 16-bit stereo PCM.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Partial {
    double fRatio;  // frequency as a multiple of the strike's pitch
    double fLevel;
    double fDecay;  // seconds for the partial to fall to 1/e
};

// A bell stroke: inharmonic partials, each dying away at its own rate, with a soft 2 ms attack.
void AddStrike(std::vector<double>& out, double fStart, double fPitch, double fLevel,
               const std::vector<Partial>& partials)
{
    const auto nFrom = static_cast<size_t>(fStart * kRate);
    for (size_t i = nFrom; i < out.size(); ++i) {
        const double t = static_cast<double>(i - nFrom) / kRate;
        const double fAttack = std::min(1.0, t / 0.002);
        double v = 0;
        for (const Partial& p : partials)
            v += p.fLevel * std::exp(-t / p.fDecay) * std::sin(2 * kPi * fPitch * p.fRatio * t);
        out[i] += fLevel * fAttack * v;
    }
}

bool WriteWav(const std::filesystem::path& path, const std::vector<double>& samples)
{
    double fPeak = 1e-9;
    for (double v : samples)
        fPeak = std::max(fPeak, std::fabs(v));
    // Loud enough to carry over a song, with headroom below full scale.
    const double fScale = 0.7 * 32767.0 / fPeak;
    std::vector<char> data;
    data.reserve(samples.size() * 4);
    auto put16 = [&data](int16_t v) {
        data.push_back(static_cast<char>(v & 0xFF));
        data.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    for (double v : samples) {
        const auto s = static_cast<int16_t>(std::lround(v * fScale));
        put16(s);
        put16(s);
    }
    std::vector<char> file;
    auto put32 = [&file](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16f = [&file](uint16_t v) {
        file.push_back(static_cast<char>(v & 0xFF));
        file.push_back(static_cast<char>(v >> 8));
    };
    auto tag = [&file](const char* psz) { file.insert(file.end(), psz, psz + 4); };
    tag("RIFF");
    put32(static_cast<uint32_t>(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16f(1);
    put16f(2);
    put32(kRate);
    put32(kRate * 4);
    put16f(4);
    put16f(16);
    tag("data");
    put32(static_cast<uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    // Written beside the target and renamed, so a build that stops half-way leaves no torn sound.
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f.write(file.data(), static_cast<std::streamsize>(file.size())))
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    // A hand bell: the classic minor-third and fifth partials above a hum note.
    const std::vector<Partial> bell = {{0.5, 0.35, 1.2}, {1.0, 1.0, 0.9},  {1.19, 0.45, 0.6},
                                       {1.5, 0.35, 0.5}, {2.0, 0.3, 0.35}, {2.74, 0.2, 0.2}};
    std::vector<double> strike(static_cast<size_t>(1.6 * kRate), 0.0);
    AddStrike(strike, 0.0, 880.0, 1.0, bell);

    // A door chime: two tubes struck a fifth apart, softer overtones.
    const std::vector<Partial> tube = {{1.0, 1.0, 0.8}, {2.76, 0.25, 0.3}, {5.4, 0.08, 0.12}};
    std::vector<double> chime(static_cast<size_t>(1.8 * kRate), 0.0);
    AddStrike(chime, 0.0, 659.25, 1.0, tube);
    AddStrike(chime, 0.45, 523.25, 1.0, tube);

    if (!WriteWav(folder / "BELL2.wav", strike) || !WriteWav(folder / "doorbell.wav", chime)) {
        std::fprintf(stderr, "cannot write the sounds into %s\n", folder.string().c_str());
        return 1;
    }
    return 0;
}
