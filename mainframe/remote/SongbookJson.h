#pragma once
// The web songbook file: {"songs":[{"artist":..,"number":..,"title":..},...],"title":..}, as the JSON
// writer lays it out compactly (keys in order), made straight from the library's records.
#include <QByteArray>
#include <QString>

#include <vector>

#include "lists/ItemInfo.h"

// Songs with a number above 0, in list order, at most nLimit of them.
QByteArray MakeSongbookJson(const std::vector<_ITEMINFO>& items, const QString& strTitle, int nLimit);
