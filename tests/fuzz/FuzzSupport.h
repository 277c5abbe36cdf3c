#pragma once
// Shared set-up of the fuzz targets: a private data root, no log noise, files written from the
// fuzzer's bytes, and inputs made of several parts.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

inline QTemporaryDir& Root()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kt420fuzz-XXXXXX"));
    return dir;
}

inline void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Call from LLVMFuzzerInitialize: settings, logs and work files go under a temporary root.
inline void Start(int* argc, char*** argv, bool bGui = false)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KT420_HOME", QFile::encodeName(Root().path()));
    qInstallMessageHandler(Quiet);
    // Kept to the end: Qt's own globals are gone by the time exit handlers would delete it.
    static QCoreApplication* const app = bGui ? new QApplication(*argc, *argv) : new QCoreApplication(*argc, *argv);
    (void)app;
}

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Writes the bytes as a file of the root (or of its sub-folder) and returns its path.
inline QString WriteFile(const QString& strName, const QByteArray& bytes)
{
    const QString path = QDir(Root().path()).filePath(strName);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

// The parts of an input that holds several files or texts, split at kSeparator (seeds are joined
// with it too).
inline constexpr char kSeparator[] = "\n--kt-part--\n";

inline std::vector<QByteArray> Parts(const QByteArray& bytes, size_t nMax)
{
    std::vector<QByteArray> parts;
    qsizetype nFrom = 0;
    while (parts.size() + 1 < nMax) {
        const qsizetype nAt = bytes.indexOf(kSeparator, nFrom);
        if (nAt < 0)
            break;
        parts.push_back(bytes.mid(nFrom, nAt - nFrom));
        nFrom = nAt + static_cast<qsizetype>(sizeof kSeparator - 1);
    }
    parts.push_back(bytes.mid(nFrom));
    parts.resize(nMax);
    return parts;
}

inline QByteArray Join(const std::vector<QByteArray>& parts)
{
    QByteArray out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += kSeparator;
        out += parts[i];
    }
    return out;
}

}  // namespace fuzz

#define KT_FUZZ_INIT(...) \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) \
    { \
        fuzz::Start(argc, argv __VA_OPT__(, ) __VA_ARGS__); \
        return 0; \
    }
