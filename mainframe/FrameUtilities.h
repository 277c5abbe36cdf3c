#pragma once
// The frame's small shared state: the local network addresses, the standby title, the reserve mode
// the screen and the touch lists show, and the favourites index (the most played songs per language,
// for the web songbook).
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class CFrameUtilities {
public:
    // The IPv4 addresses of the adapters that reach a network, with their gateways; a server host that is
    // no address here gives way to the first of them.
    void CheckNetworkAdapters();
    const QStringList& GetLocalAddresses() const { return m_arrLocalAddresses; }
    // The gateway of each local address.
    const QStringList& GetLocalGateways() const { return m_arrLocalGateways; }

    // "Utility/title.txt" joined by "|" into the standby title; false when it holds nothing.
    bool LoadStandbyTitleFile();
    const QString& GetStandbyTitle() const { return m_strStandbyTitle; }
    void SetStandbyTitle(const QString& strTitle) { m_strStandbyTitle = strTitle; }

    // The reserve mode (on only while bDisplay, [Settings] ReserveDisplay, allows it); on restarts the
    // countdown of 60 ticks (15 s). Returns the mode now.
    int SetReserveMode(bool bOn, bool bDisplay);
    int GetReserveMode() const { return m_nReserveMode; }
    int GetReserveCountdown() const { return m_nReserveCountdown; }
    void SetReserveCountdown(int nTicks) { m_nReserveCountdown = nTicks; }
    // One tick of the countdown; true when it ran out now.
    bool TickReserveCountdown() { return m_nReserveCountdown > 0 && --m_nReserveCountdown == 0; }

    // The favourites: per language key (first-seen order) its entries "count|title|artist|field".
    QStringList& GetFavoriteList(const QString& strKey);
    // A favourites history line "date|time|singer|title|artist|...|lang=key" counted once more.
    void AddFavoriteEntry(const QString& strLine);
    // "index/favorite.txt": the 20 most played of each language, most played first.
    bool WriteFavoriteIndex();
    // Rebuilds the favourites from the favourites history of the library's list file.
    void LoadFavoriteIndex(const QString& strListFile);
    // The favourites history of a library list file ("index/favorite/[History] <name>").
    static QString FavoriteHistoryPath(const QString& strListFile);

private:
    QStringList m_arrLocalAddresses;
    QStringList m_arrLocalGateways;  // the gateway of each local address
    QString m_strStandbyTitle = QStringLiteral("WELCOME|To|ZEMO SING ALONG");
    int m_nReserveMode = 0;
    int m_nReserveCountdown = 0;
    // Keyed by language rather than a fixed number of lists, so no language is ever dropped.
    std::vector<std::pair<QString, QStringList>> m_arrFavorites;
};
