#pragma once
// The songs of dropped or browsed folders and files as library records: one record per song (an
// MP3+G pair is its sound file with its ".cdg"), titled from the song's tags, else from its file
// name's "Artist - Title".
#include <QString>
#include <QStringList>

#include <vector>

#include "lists/ItemInfo.h"

namespace foldersongs {

// Title and artist of a file name without its tags: "Artist - Title" at the first " - ", else the
// whole base name as the title.
void TitleFromFileName(const QString& strFileName, QString& strTitle, QString& strArtist);

// The records of every song under the paths (folders with their subfolders, or single files), in
// folder and name order, numbered from nFirstNumber on. The tags are read on several threads.
std::vector<_ITEMINFO> CollectSongs(const QStringList& arrPaths, int nFirstNumber);

}  // namespace foldersongs
