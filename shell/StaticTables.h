#pragma once
// The fixed text tables of the program: tag placeholders of the naming patterns, the filters of the
// file-type chooser, the serial-port choice lists and the default schedule times; and the private
// drag-and-drop format of song entries.
#include <QString>
#include <QStringList>

#include <array>

namespace tables {

// The program's private format for song entries dragged or copied between its lists.
inline constexpr const char kszMultiFilerFormatName[] = "MultiFiler_3BCFE9D1_6D61_4cb6_9D0B_3BB3F643CA82";
// The MIME type that carries it on a drag or the clipboard.
QString MultiFilerMimeType();

// The placeholders of the capture and encoder naming patterns, in this order.
inline constexpr std::array<const char*, 7> kCaptureTagPlaceholders = {"{Album}",  "{Artist}",   "{Track}",
                                                                       "{Title}",  "{Filename}", "{_Artist_}",
                                                                       "{_Title_}"};
// The placeholders of the disc-writing file names, read by index 0-6.
inline constexpr std::array<const char*, 7> kBurnTagPlaceholders = {"{Album}", "{Artist}", "{Track}", "{Title}",
                                                                    "{Index}", "{Genre}",  "{Year}"};

// Index of the first placeholder equal to the text without regard to case; -1 when none.
int FindCaptureTagPlaceholder(const QString& strText);

// A naming pattern of the capture and encoder dialogs: at most seven placeholders in order.
class CNamingPattern {
public:
    static constexpr int kMaxEntries = 7;
    CNamingPattern() : m_entries{QStringLiteral("{Filename}")} {}

    // Ticking a placeholder's box appends it while fewer than seven are held; false when full.
    bool Tick(const QString& strPlaceholder);
    // Clearing the box removes the first entry equal to it (case counts); false when none.
    bool Untick(const QString& strPlaceholder);
    void Clear() { m_entries.clear(); }
    const QStringList& Entries() const { return m_entries; }

private:
    QStringList m_entries;
};

// The file-type chooser's filters: "description|patterns|", the table ending with "".
inline constexpr std::array<const char*, 13> kFileTypeFilters = {
    "All Files (*.*)|*.*||",
    "Avi files(*.avi)|*.avi|",
    "CDDA Files (*.cda)|*.cda|",
    "MP3 Files (*.mp3)|*.mp3|",
    "MP3+G Files (*.mp3;*.cdg)|*.mp3;*.cdg|",
    "Supper CDG Files (*.scdg)|*.scdg|",
    "Wmv files(*.wmv)|*.wmv|",
    "MP4 files(*.mp4)|*.mp4|",
    "Wma files(*.wma)|*.wma|",
    "Wave Files (*.wav)|*.wav|",
    "Zip files(*.zip)|*.zip|",
    "All supported files (*.wav;*.mp3;*.cda;*.avi;*.wma;*.wmv;*.mp4;*.zip)|*.wav;*.mp3;*.cda;*.avi;*.wma;*.wmv;*.mp4;*.zip|",
    ""};

// The drop-down texts of the filters (the text before each entry's first "|"), in table order.
QStringList FileTypeFilterDescriptions();
// The pattern list of filter n ("*.mp3;*.cdg"); empty outside the table.
QString FileTypeFilterPattern(int nIndex);

// The serial-port choice lists, each ending with "".
inline constexpr std::array<const char*, 13> kBaudRates = {"1200",   "2400",   "4800",  "9600",  "14400",
                                                           "19200",  "38400",  "56000", "57600", "115200",
                                                           "128000", "256000", ""};
inline constexpr std::array<const char*, 5> kDataBits = {"5 bits", "6 bits", "7 bits", "8 bits", ""};
inline constexpr std::array<const char*, 6> kParities = {"None", "Odd", "Even", "Mark", "Space", ""};
inline constexpr std::array<const char*, 4> kStopBits = {"1 bit", "1.5 bit", "2 bits", ""};
inline constexpr std::array<const char*, 4> kFlowControls = {"Off", "Software(Xon/Xoff)", "Hadware(TRS/CTS)", ""};

// A choice list as drop-down texts (up to its ending "").
template <size_t N>
QStringList ChoiceList(const std::array<const char*, N>& table)
{
    QStringList out;
    for (const char* p : table) {
        if (!*p)
            break;
        out << QString::fromLatin1(p);
    }
    return out;
}

// The start and end times a new recurrence rule of the advert schedules begins with.
inline constexpr const char kszDefaultStartTime[] = "08:00 AM";
inline constexpr const char kszDefaultEndTime[] = "08:30 AM";

}  // namespace tables
