#pragma once
// What the program knows of the engine's values outside the engine: the general sort order of
// texts, the kinds of field types, the text a date shows as.

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace engine {

// The general sort order: text compared without regard to case, accented letters next to their
// base letter (e < é < f). <0, 0, >0 as a sorts before, with, or after b.
int compareGeneral(QStringView a, QStringView b);

namespace storage {

bool isText(int daoType);     // Text, Memo, Char, GUID
bool isNumeric(int daoType);  // every number type, Currency included
bool isDate(int daoType);     // Date, Time, TimeStamp

// The text a date shows as: dd/mm/yyyy, followed by hh:mm:ss when it has a time of day; a time
// alone (on 30/12/1899) shows as hh:mm:ss.
QString dateText(const QDateTime& dt);

}  // namespace storage

}  // namespace engine
