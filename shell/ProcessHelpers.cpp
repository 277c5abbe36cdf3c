#include "shell/ProcessHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/KeptFile.h"
#include "platform/Messages.h"
#include "shell/Log.h"

int ForceForegroundWindow(QWidget* pWindow)
{
    if (!pWindow)
        return 0;
    QWidget* pTop = pWindow->window();
    if (pTop->isActiveWindow())
        return 0;
    if (pTop->isMinimized())
        pTop->showNormal();
    pTop->show();
    pTop->raise();
    pTop->activateWindow();
    return pTop->isActiveWindow() ? 0 : 1;
}

int ForceForegroundWindow(HWND hWnd)
{
    return ForceForegroundWindow(qobject_cast<QWidget*>(platform::WindowObject(hWnd)));
}

// ---- file-type names and icons ---------------------------------------------------------------------

namespace {
std::mutex g_cacheMutex;
QStringList g_typeCache;
std::vector<QIcon> g_icons;
}  // namespace

QString CShGetFileInfo::LookUp(const QString& strPath, int* pnIcon)
{
    const QFileInfo fi(strPath);
    const qsizetype nDot = fi.fileName().lastIndexOf(u'.');
    const QString ext = nDot >= 0 ? fi.fileName().mid(nDot) : QString();
    std::lock_guard lock(g_cacheMutex);
    if (!ext.isEmpty()) {
        for (const QString& e : std::as_const(g_typeCache)) {
            if (e.section(u'|', 0, 0) == ext) {
                *pnIcon = e.section(u'|', 2, 2).toInt();
                return e.section(u'|', 1, 1);
            }
        }
    }
    static QMimeDatabase db;
    const QMimeType mime = ext.isEmpty() && fi.isDir() ? db.mimeTypeForName(QStringLiteral("inode/directory"))
                                                       : db.mimeTypeForFile(strPath, QMimeDatabase::MatchExtension);
    QString name = mime.comment().left(80);
    if (name.isEmpty())
        name = ext.isEmpty() ? QStringLiteral("File") : ext.mid(1).toUpper() + QStringLiteral(" File");
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull()) {
        static QFileIconProvider provider;
        icon = provider.icon(fi.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
    }
    g_icons.push_back(icon);
    *pnIcon = static_cast<int>(g_icons.size()) - 1;
    // A path without an extension is asked every time, as its type depends on the file itself.
    if (!ext.isEmpty())
        g_typeCache << QStringLiteral("%1|%2|%3").arg(ext, name).arg(*pnIcon);
    return name;
}

int CShGetFileInfo::GetIconIndex(const QString& strPath)
{
    int n = 0;
    LookUp(strPath, &n);
    return n;
}

QString CShGetFileInfo::GetTypeName(const QString& strPath)
{
    int n = 0;
    return LookUp(strPath, &n);
}

QIcon CShGetFileInfo::GetIcon(int nIndex)
{
    std::lock_guard lock(g_cacheMutex);
    if (nIndex < 0 || nIndex >= static_cast<int>(g_icons.size()))
        return QIcon();
    return g_icons[static_cast<size_t>(nIndex)];
}

QStringList CShGetFileInfo::CacheEntries()
{
    std::lock_guard lock(g_cacheMutex);
    return g_typeCache;
}

// ---- bulk file operations --------------------------------------------------------------------------

int CShellFileOp::Go()
{
    namespace fs = std::filesystem;
    m_nResult = 0;
    m_bAborted = false;
    const bool bReplace = (m_nFlags & FOF_NOCONFIRMATION) != 0;
    auto fail = [this](const QString& what, const QString& path, const std::error_code& ec) {
        PrintMessage("CShellFileOp: %s %s failed (%s)\n", qUtf8Printable(what), qUtf8Printable(path),
                     ec ? ec.message().c_str() : "target exists");
        ++m_nResult;
    };
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        const QString src = m_sources[i];
        const fs::path from(QFile::encodeName(src).toStdString());
        std::error_code ec;
        if (m_op == FO_DELETE) {
            if ((m_nFlags & FOF_ALLOWUNDO) && QFile::moveToTrash(src))
                continue;
            if (!fs::exists(fs::symlink_status(from, ec))) {
                fail(QStringLiteral("find"), src, std::make_error_code(std::errc::no_such_file_or_directory));
                continue;
            }
            fs::remove_all(from, ec);
            if (ec || fs::exists(fs::symlink_status(from)))
                fail(QStringLiteral("delete"), src, ec);
            continue;
        }
        if (!fs::exists(from, ec)) {
            fail(QStringLiteral("find"), src, std::make_error_code(std::errc::no_such_file_or_directory));
            continue;
        }
        QString dest;
        if ((m_nFlags & FOF_MULTIDESTFILES) || m_op == FO_RENAME)
            dest = i < m_dests.size() ? m_dests[i] : QString();
        else
            dest = m_dests.isEmpty() ? QString() : m_dests.first();
        if (dest.isEmpty()) {
            fail(QStringLiteral("place"), src, std::make_error_code(std::errc::invalid_argument));
            continue;
        }
        fs::path to(QFile::encodeName(dest).toStdString());
        // One destination folder for many files: each goes into it under its own name.
        if (!(m_nFlags & FOF_MULTIDESTFILES) && m_op != FO_RENAME && fs::is_directory(to, ec))
            to /= from.filename();
        if (fs::exists(to, ec)) {
            if (!bReplace) {
                fail(QStringLiteral("replace"), dest, {});
                continue;
            }
            fs::remove_all(to, ec);
        }
        fs::create_directories(to.parent_path(), ec);
        ec.clear();
        if (m_op == FO_COPY) {
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        } else {
            fs::rename(from, to, ec);
            if (ec == std::errc::cross_device_link) {
                ec.clear();
                fs::copy(from, to, fs::copy_options::recursive, ec);
                if (!ec)
                    fs::remove_all(from, ec);
            }
        }
        if (ec)
            fail(m_op == FO_COPY ? QStringLiteral("copy") : QStringLiteral("move"), src, ec);
    }
    return m_nResult;
}

// ---- start-up entry and programs -------------------------------------------------------------------

QString StartupShortcutPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/KT420Mini.desktop");
}

namespace {
// An Exec argument quoted as desktop entries want it.
QString QuoteExecArgument(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out.replace(QLatin1String("%"), QLatin1String("%%"));
}
}  // namespace

BOOL CreateStartupShortcut(const QString& strProgramPath)
{
    const QString path = StartupShortcutPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return FALSE;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return FALSE;
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=KT420 Mini\n"
                             "Exec=%1\n"
                             "Path=%2\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n")
                             .arg(QuoteExecArgument(strProgramPath), QFileInfo(strProgramPath).absolutePath());
    f.write(text.toUtf8());
    return platform::CommitKeptFile(f) ? TRUE : FALSE;
}

BOOL DeleteStartupShortcut()
{
    return QFile::remove(StartupShortcutPath()) ? TRUE : FALSE;
}

pid_t ShellExecuteProgram(const QString& strProgram, const QStringList& args, const QString& strFolder)
{
    const QFileInfo fi(strProgram);
    if (!fi.exists() || !fi.isFile())
        return 0;
    qint64 pid = 0;
    if (!QProcess::startDetached(fi.absoluteFilePath(), args, strFolder.isEmpty() ? fi.absolutePath() : strFolder,
                                 &pid))
        return 0;
    return static_cast<pid_t>(pid);
}

BOOL IsThemeActiveAndSupported()
{
    return FALSE;
}

int SetWindowThemeIfAvailable(QWidget*, const QString&)
{
    return 1;
}
