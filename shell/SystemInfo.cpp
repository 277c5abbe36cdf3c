/*
 * Finds processor and disk model names in the text files under /proc and /sys, with the CPUID
 * instruction as a fallback for the processor. SystemFile builds the paths from a root that
 * SetSystemRoot can change, guarded by a mutex, so the same code can read another directory tree.
 * A file that cannot be opened reads as an empty string.
 */
#include "shell/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstring>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace sysinfo {
namespace {
std::mutex g_mutex;
QString g_strRoot = QStringLiteral("/");
}  // namespace

QString SystemRoot()
{
    std::lock_guard lock(g_mutex);
    return g_strRoot;
}

void SetSystemRoot(const QString& strRoot)
{
    std::lock_guard lock(g_mutex);
    // The root is kept ending in "/", so SystemFile can join by plain concatenation: "/mnt" and
    // "proc/cpuinfo" give "/mnt/proc/cpuinfo". Relative paths therefore carry no leading slash.
    g_strRoot = strRoot.isEmpty() ? QStringLiteral("/") : strRoot;
    if (!g_strRoot.endsWith(u'/'))
        g_strRoot += u'/';
}

QString SystemFile(const QString& strRelative)
{
    return SystemRoot() + strRelative;
}

QString ReadSystemFile(const QString& strRelative)
{
    QFile f(SystemFile(strRelative));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // /proc files report no size: read to the end.
    return QString::fromUtf8(f.readAll());
}

}  // namespace sysinfo

namespace {

QStringList FieldValues(const QString& strCpuInfo, const QString& strKey)
{
    QStringList out;
    for (const QString& line : strCpuInfo.split(u'\n')) {
        const qsizetype n = line.indexOf(u':');
        if (n < 0)
            continue;
        // Keys are trimmed because cpuinfo pads them with tabs before the colon. Only the first
        // colon splits, so a value may contain others.
        if (line.left(n).trimmed().compare(strKey, Qt::CaseInsensitive) == 0)
            out << line.mid(n + 1).trimmed();
    }
    return out;
}

QString CpuIdBrand()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 0x80000000 returns the highest extended leaf; the brand text needs leaves up to
    // 0x80000004.
    if (!__get_cpuid(0x80000000u, &a, &b, &c, &d) || a < 0x80000004u)
        return QString();
    // Three leaves of 16 bytes fill 48; the last byte stays zero and ends the string.
    char brand[49] = {};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        __get_cpuid(0x80000002u + leaf, &a, &b, &c, &d);
        const unsigned regs[4] = {a, b, c, d};
        std::memcpy(brand + leaf * 16, regs, 16);
    }
    return QString::fromLatin1(brand).trimmed();
#else
    return QString();
#endif
}

}  // namespace

QString ProcessorNameFromCpuInfo(const QString& strCpuInfo)
{
    // Earlier keys win. Matching ignores case, so "Processor" also takes lines such as "processor
    // : 0", which the digit test skips.
    for (const char* key : {"model name", "Hardware", "cpu model", "Processor"}) {
        const QStringList v = FieldValues(strCpuInfo, QLatin1String(key));
        // On some systems "Processor" holds just an index.
        for (const QString& s : v)
            if (!s.isEmpty() && !s.at(0).isDigit())
                return s;
    }
    return QString();
}

QString GetProcessorBrandString()
{
    const QString name = ProcessorNameFromCpuInfo(sysinfo::ReadSystemFile(QStringLiteral("proc/cpuinfo")));
    return name.isEmpty() ? CpuIdBrand() : name;
}

QString GetDeviceClassNames(const QString& strClass)
{
    QStringList names;
    if (strClass.compare(QLatin1String("Processor"), Qt::CaseInsensitive) == 0) {
        const QString info = sysinfo::ReadSystemFile(QStringLiteral("proc/cpuinfo"));
        // Gives one entry per "model name" line, so eight such lines give the same name eight
        // times.
        names = FieldValues(info, QStringLiteral("model name"));
        if (names.isEmpty()) {
            const QString one = GetProcessorBrandString();
            if (!one.isEmpty())
                names << one;
        }
    } else if (strClass.compare(QLatin1String("DiskDrive"), Qt::CaseInsensitive) == 0) {
        QDir block(sysinfo::SystemFile(QStringLiteral("sys/block")));
        QStringList devs = block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
        for (const QString& dev : devs) {
            if (dev.startsWith(QLatin1String("loop")) || dev.startsWith(QLatin1String("ram")) ||
                dev.startsWith(QLatin1String("zram")) || dev.startsWith(QLatin1String("dm-")))
                continue;
            const QString model =
                sysinfo::ReadSystemFile(QStringLiteral("sys/block/%1/device/model").arg(dev)).trimmed();
            if (!model.isEmpty())
                names << model;
        }
    }
    // An unknown class, or one with no names found, gives an empty string.
    return names.join(u';');
}
